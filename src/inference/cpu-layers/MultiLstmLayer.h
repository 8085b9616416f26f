// MultiLstmLayer and ZoneoutMultiLstmLayer: stacks of LSTMs on worker threads (see lstm_stack.h).
#pragma once

#include "inference/cpu-layers/lstm_stack.h"

class MultiLstmLayer : public LstmStackLayer {
public:
    MultiLstmLayer(int in, int out, int batch, int maxLen);

protected:
    void logSubLstm() override;
    void logConfigForm() override;
};

class ZoneoutMultiLstmLayer : public LstmStackLayer {
public:
    ZoneoutMultiLstmLayer(int in, int out, int batch, int maxLen, float rate = 0.0f);

protected:
    void logSubLstm() override;
    void logConfigForm() override;
};
