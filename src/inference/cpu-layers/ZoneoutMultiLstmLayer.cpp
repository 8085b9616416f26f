/*
 * Configures the shared LSTM stack for zoneout and supplies its progress messages. The rate and
 * its complement are stored together: a rate of 0.1 gives an updateWeight of 0.9.
 */
#include "common/log.h"
#include "inference/cpu-layers/MultiLstmLayer.h"

ZoneoutMultiLstmLayer::ZoneoutMultiLstmLayer(int in, int out, int batch, int maxLen, float rate)
    : LstmStackLayer(kLayerZoneoutMultiLstm, true, in, out, batch, maxLen) {
    zoneoutRate = rate;
    updateWeight = 1.0f - rate;
}

void ZoneoutMultiLstmLayer::logSubLstm() {
    tts::log::progress(__FILE__, "ZoneoutMultiLstmLayer", __LINE__, "integer opt %d", outDim);
}

void ZoneoutMultiLstmLayer::logConfigForm() {
    tts::log::progress(__FILE__, "ZoneoutMultiLstmLayer", __LINE__, "multi layer");
}
