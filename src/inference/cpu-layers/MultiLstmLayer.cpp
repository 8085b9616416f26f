/*
 * Configures the shared LSTM stack for its form without zoneout, turns verbose_ on and supplies
 * the progress messages that carry this class's name.
 */
#include "inference/cpu-layers/MultiLstmLayer.h"

#include "common/log.h"

MultiLstmLayer::MultiLstmLayer(int in, int out, int batch, int maxLen)
    : LstmStackLayer(kLayerMultiLstm, false, in, out, batch, maxLen) {
    verbose_ = true;
}

void MultiLstmLayer::logSubLstm() { tts::log::progress(__FILE__, "MultiLstmLayer", __LINE__, "integer opt %d", outDim); }

void MultiLstmLayer::logConfigForm() { tts::log::progress(__FILE__, "MultiLstmLayer", __LINE__, "multi layer"); }
