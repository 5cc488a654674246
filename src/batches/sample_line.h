// The sample line of one batch position: five comma-separated fields, position, sample id,
// two viscosity codes and volume, e.g. "17,0012345,2,2,10" or "3,PRCCTRL,1,1,15". It is the
// record's Extra_1, the LIMS column EXTRA_1, the @extra1 argument and one run-file line.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace pcb::sampleline {

// Viscosity classes in button order, with the code pair of fields 3 and 4.
enum ViscosityClass { Low = 0, Medium = 1, High = 2, VeryHigh = 3 };
inline const std::array<const char*, 4> kCodePairs = {"1,1", "2,1", "2,2", "2,3"};
inline QString codePair(int viscosityClass) {
    return QLatin1String(kCodePairs.at(static_cast<std::size_t>(viscosityClass)));
}
// The class of a code pair ("2,2" -> High); Low for any other pair.
int classOfPair(const QString& pair);

// Field 5: "15" for the standard dilution, else the volume in millilitres.
inline const QString kStandardVolume = QStringLiteral("15");
inline const std::array<const char*, 4> kVolumes = {"3", "5", "10", "30"};
// Index of a volume text in kVolumes; -1 when it is none of them.
int volumeIndex(const QString& volume);

QString compose(const QString& position, const QString& sampleId, int viscosityClass,
                const QString& volume);

}  // namespace pcb::sampleline
