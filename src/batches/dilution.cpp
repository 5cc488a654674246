/*
 * Chooses the viscosity class of a sample from its KV40 values and reads a dilution choice back
 * from a composed sample line.
 */
#include "batches/dilution.h"

#include <QStringList>

#include "batches/sample_line.h"

namespace pcb::dilution {

int classOfViscosity(double v) {
    // The whole-number value is compared with the bands: for example, 300 gives High, and anything
    // below 69 gives Low.
    const double w = conv::wholeNumber(v);
    if (w >= 69 && w <= 219) return sampleline::Medium;
    if (w >= 221 && w <= 459) return sampleline::High;
    if (w >= 461) return sampleline::VeryHigh;
    return sampleline::Low;
}

int viscosityClass(const Value& kv40Actual, const Value& kv40Fluid) {
    // The actual value wins whenever it converts to a number; the fluid value is used only
    // otherwise.
    if (const auto a = kv40Actual.toDouble()) return classOfViscosity(*a);
    if (const auto f = kv40Fluid.toDouble()) return classOfViscosity(*f);
    return sampleline::Low;
}

Choices fromSampleLine(const QString& line) {
    Choices c;
    // A line with fewer than five comma-separated fields gives the default Choices; fields 2 and 3
    // are the class pair, and field 4 is the volume.
    const QStringList f = line.split(QLatin1Char(','));
    if (f.size() < 5) return c;
    c.viscosityClass = sampleline::classOfPair(f[2] + QLatin1Char(',') + f[3]);
    // The standard volume keeps the default choice, with standard unchanged and no volume index.
    if (f[4] == sampleline::kStandardVolume) return c;
    c.standard = false;
    c.volumeIndex = sampleline::volumeIndex(f[4]);
    return c;
}

}  // namespace pcb::dilution
