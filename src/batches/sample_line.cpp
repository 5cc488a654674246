#include "batches/sample_line.h"

namespace pcb::sampleline {

int classOfPair(const QString& pair) {
    for (std::size_t i = 0; i < kCodePairs.size(); ++i)
        if (pair == QLatin1String(kCodePairs[i])) return static_cast<int>(i);
    return Low;
}

int volumeIndex(const QString& volume) {
    for (std::size_t i = 0; i < kVolumes.size(); ++i)
        if (volume == QLatin1String(kVolumes[i])) return static_cast<int>(i);
    return -1;
}

QString compose(const QString& position, const QString& sampleId, int viscosityClass,
                const QString& volume) {
    return position + QLatin1Char(',') + sampleId + QLatin1Char(',') + codePair(viscosityClass) +
           QLatin1Char(',') + volume;
}

}  // namespace pcb::sampleline
