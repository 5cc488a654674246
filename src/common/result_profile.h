// The profile of the counter's result files: where they are, how their text is laid out and
// how its counts are meant, and the control standard's certified code. Read from the [results]
// section of the station settings file (every key in the README); the defaults are the
// station's default profile.
#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <optional>

namespace pcb {

// The counter's size channels, in µm: each count is of particles at or above that size
// (cumulative) or between it and the next size (differential).
inline constexpr std::array<int, 7> kChannelSizes{2, 5, 15, 25, 50, 100, 200};
inline constexpr int kChannels = static_cast<int>(kChannelSizes.size());

struct ResultProfile {
    enum class Encoding { Utf8, Ansi };  // UTF-8 (with or without BOM) | Windows-1252

    // [results] folder: the counter's result folder; "" when none is set.
    QString folder;
    QString filePattern = QStringLiteral("*.csv");
    Encoding encoding = Encoding::Utf8;
    QChar separator = QLatin1Char(',');    // ',' ';' or '\t'
    QChar decimalMark = QLatin1Char('.');  // '.' or ','
    int skipLines = 0;                     // lines before the header line
    // Header names of the fields; the channels in the order of kChannelSizes.
    QString columnSample = QStringLiteral("Sample ID");
    QString columnPosition = QStringLiteral("Position");
    QString columnRepeat = QStringLiteral("Repeat");
    QString columnVolume = QStringLiteral("Volume (mL)");
    std::array<QString, 7> columnChannels{QStringLiteral(">=2um"),  QStringLiteral(">=5um"),
                                          QStringLiteral(">=15um"), QStringLiteral(">=25um"),
                                          QStringLiteral(">=50um"), QStringLiteral(">=100um"),
                                          QStringLiteral(">=200um")};
    bool per100mL = false;      // counts_per = 100mL: counts are per 100 mL
    bool differential = false;  // channels = differential: each channel up to the next size
    bool discardFirstRepeat = false;
    // Accepted repeats whose >=5 µm counts lie more than this factor apart are flagged.
    double repeatSpread = 1.5;
    // The certified code of the control standard (scale numbers at >=2/>=5/>=15 µm) and how
    // many scale steps either way its result may lie from it.
    std::array<int, 3> controlCode{17, 15, 12};
    int controlTolerance = 1;
};

// Reads a certified code as the settings give it, "17/15/12" (blanks around the numbers
// allowed): three scale numbers 0 to 28; nullopt for anything else.
std::optional<std::array<int, 3>> parseCertifiedCode(const QString& text);
QString certifiedCodeText(const std::array<int, 3>& numbers);

}  // namespace pcb
