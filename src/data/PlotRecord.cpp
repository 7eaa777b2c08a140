#include "data/PlotRecord.h"

TPlotRecord::TPlotRecord(std::initializer_list<std::pair<TPlotMember, QString>> values) {
    for (const auto& [member, value] : values)
        this->*member = value;
}
