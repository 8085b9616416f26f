// The matrix products of the BLAS that libttsengine.so carries, linked here the way the library links
// it, run from more threads than there are cores at once: every product must be the one a single
// thread computes, bit for bit. The shapes are those of the voices' fully connected layers (a block of
// 32 question or acoustic input rows into 128 or 256 units, and the small output layers) and of the
// prosody model's.
#include <gtest/gtest.h>

#include <cblas.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Shape {
    int M, N, K;
};

struct Product {
    Shape s;
    std::vector<float> a, b, c0, want;

    explicit Product(Shape shape, unsigned seed) : s(shape) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> d(-0.5f, 0.5f);
        a.resize(static_cast<size_t>(s.M) * s.K);
        // Question rows: mostly zeros, some ones.
        for (float& x : a) x = rng() % 16 == 0 ? 1.0f : 0.0f;
        b.resize(static_cast<size_t>(s.K) * s.N);
        for (float& x : b) x = d(rng);
        c0.resize(static_cast<size_t>(s.M) * s.N);
        for (float& x : c0) x = d(rng);
        want = run();
    }

    std::vector<float> run() const {
        std::vector<float> c = c0;
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, s.M, s.N, s.K, 1.0f, a.data(), s.K, b.data(), s.N,
                    1.0f, c.data(), s.N);
        return c;
    }
};

TEST(BlasThreads, ProductsOnMoreThreadsThanCoresEqualTheSingleThreadOnes) {
    const Shape shapes[] = {{32, 256, 1494}, {32, 128, 1483}, {32, 48, 128}, {32, 6, 64}, {7, 256, 1297}, {1, 64, 200}};
    std::vector<Product> products;
    unsigned seed = 1;
    for (const Shape& s : shapes) products.emplace_back(s, seed++);

    const int threads = std::max(16, static_cast<int>(std::thread::hardware_concurrency()) + 4);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    std::atomic<long> runs{0}, wrong{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < threads) std::this_thread::yield();
            for (size_t i = static_cast<size_t>(t); std::chrono::steady_clock::now() < until; ++i) {
                const Product& p = products[i % products.size()];
                if (p.run() != p.want) wrong.fetch_add(1);
                runs.fetch_add(1);
            }
        });
    }
    for (std::thread& th : pool) th.join();
    EXPECT_GT(runs.load(), threads);
    EXPECT_EQ(wrong.load(), 0) << "of " << runs.load() << " products on " << threads << " threads";
}

}  // namespace
