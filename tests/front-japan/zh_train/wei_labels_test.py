#!/usr/bin/python3
"""The polyphone trainer's labels of 为 by its role in the clause (tools/train/mandarin_front/wei_labels.py),
over hand-segmented sentences with the segmenter's tags: each rule, the words cut around a 为 that is no
dictionary word, and a 为 that a dictionary word covers."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "train",
                                "mandarin_front"))
import wei_labels  # noqa: E402

DICTIONARY = {"因为": ["yin1", "wei4"], "为了": ["wei4", "le5"], "作为": ["zuo4", "wei2"], "更为": ["geng4", "wei2"]}
LEXICON = {"设": "v", "空": "a", "值": "n", "是": "v"}


def in_dictionary_word(word, at):
    """The dictionary reading of word[at] inside the longest dictionary word that covers it."""
    for n in range(len(word), 1, -1):
        for start in range(0, len(word) - n + 1):
            if start <= at < start + n and word[start:start + n] in DICTIONARY:
                return DICTIONARY[word[start:start + n]][at - start]
    return None


def label(text):
    """{offset: reading} of a sentence written "word/tag word/tag ..."."""
    pairs = [tuple(x.rsplit("/", 1)) for x in text.split()]
    return wei_labels.sentence_labels(pairs, in_dictionary_word, LEXICON.get)


class WeiLabels(unittest.TestCase):
    def test_roles(self):
        cases = [
            # the copula and "as"
            ("服务器/n 的/u 地址/n 为/p 十/m 。/w", "wei2"),
            ("大小/n 一般/a 为/p 四千/m 字节/n 。/w", "wei2"),
            ("参数/n 均/d 为/p 整数/n 。/w", "wei2"),
            ("数据/n 存储/j 为/p 文本/n 文件/n 。/w", "wei2"),  # after a noun, no verb after it
            ("将/d 文件/n 保存/v 为/p 模板/n ，/w 然后/c 关闭/v 。/w", "wei2"),  # after the verb it completes
            ("以/p 用户/n 为/p 中心/n 设计/v 。/w", "wei2"),
            ("这个/r 字段/n 可以/c 为/p 空/a 。/w", "wei2"),
            ("如果/c 条件/n 为/p 真/d 则/d 返回/v 一/m 。/w", "wei2"),  # 则 closes the condition
            ("他们/r 颇/d 为/p 重视/v 安全/n 。/w", "wei2"),  # a degree adverb before it
            ("此事/n 为/p 人们/n 所/u 知/v 。/w", "wei2"),
            ("类型/n 为/p 「/w 文本/n 」/w 。/w", "wei2"),
            # "for" and "because"
            ("本/r 手册/n 为/p 新手/n 提供/v 帮助/v 。/w", "wei4"),
            ("为/p 避免/v 数据/n 丢失/v ，/w 请/v 保存/v 。/w", "wei4"),
            ("可以/c 为/p 每个/r 用户/n 设置/vn 密码/n 。/w", "wei4"),
            ("系统/n 为/p 他们/r 创建/v 目录/n 。/w", "wei4"),
            ("只/d 为/p 了/u 兼容/v 。/w", "wei4"),
            ("选中/v 「/w 为/p 每张/m 幻灯片/n 添加/v 标题/n 」/w", "wei4"),  # a quote starts the clause
            # undecided: the reading teacher's stays
            ("为/p 国家/n ，/w 我们/r 工作/v 。/w", None),
            ("方法/n 为/p 保护/v 数据/n 。/w", None),
        ]
        for text, want in cases:
            got = label(text)
            at = "".join(x.rsplit("/", 1)[0] for x in text.split()).index("为")
            self.assertEqual(got.get(at), want, text)

    def test_words_around_wei(self):
        # A word that is no dictionary word is cut around its 为; a dictionary word gives its own
        # reading, also inside a longer word; no other character is labelled.
        self.assertEqual(label("值/n 设为/v 空/a 。/w"), {2: "wei2"})
        self.assertEqual(label("这/r 是因为/c 网络/n 断开/v 。/w"), {3: "wei4"})
        self.assertEqual(label("作为/p 管理员/n ，/w 为了/p 安全/an 。/w"), {1: "wei2", 6: "wei4"})
        self.assertEqual(label("问题/n 更为/d 重要/a 。/w"), {3: "wei2"})
        self.assertEqual(label("没有/v 这个/r 字/n 。/w"), {})


if __name__ == "__main__":
    unittest.main()
