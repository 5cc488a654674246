// libFuzzer target: any text as a sample line and as a viscosity value, through the rules
// that read them back (the pre-dilution dialog's restore and class proposal). Whatever the
// text, the restored choices stay within their buttons, and a line composed from them reads
// back as the same choices.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "batches/dilution.h"
#include "batches/sample_line.h"
#include "common/value.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const pcb::dilution::Choices c = pcb::dilution::fromSampleLine(text);
    check(c.viscosityClass >= 0 && c.viscosityClass <= 3);
    check(c.volumeIndex >= -1 && c.volumeIndex <= 3);
    const int pairClass = pcb::sampleline::classOfPair(text);
    check(pairClass >= 0 && pairClass <= 3);
    check(pcb::sampleline::volumeIndex(text) >= -1 && pcb::sampleline::volumeIndex(text) <= 3);

    // The choices composed into a line again restore themselves.
    const QString volume = c.standard
                               ? pcb::sampleline::kStandardVolume
                               : (c.volumeIndex >= 0 ? QLatin1String(pcb::sampleline::kVolumes.at(
                                                           static_cast<std::size_t>(c.volumeIndex)))
                                                     : QString());
    if (!volume.isEmpty()) {
        const QString line = pcb::sampleline::compose(
            QStringLiteral("17"), QStringLiteral("0012345"), c.viscosityClass, volume);
        const pcb::dilution::Choices back = pcb::dilution::fromSampleLine(line);
        check(back.viscosityClass == c.viscosityClass);
        check(back.standard == c.standard);
        check(back.volumeIndex == (c.standard ? -1 : c.volumeIndex) || c.standard);
    }

    // The text as a KV40C value, measured or of the fluid only.
    const pcb::Value v(text);
    const int k1 = pcb::dilution::viscosityClass(v, pcb::Value(QString()));
    const int k2 = pcb::dilution::viscosityClass(pcb::Value(QString()), v);
    const int k3 = pcb::dilution::viscosityClass(v, v);
    check(k1 >= 0 && k1 <= 3 && k2 >= 0 && k2 <= 3 && k3 == k1);
    (void)v.isNumeric();
    (void)v.toInt16();
    return 0;
}
