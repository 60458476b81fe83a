/*
 * Turns the first Options row into a ProgramOptions value, reading each field under its own Null
 * and text rules, and parses the baud-rate text. FindOptions yields none for an empty table, and
 * ReadOptions turns that into an error for callers that cannot go on without settings.
 */
#include "core/options.h"

namespace tolvane {

bool IsYes(const QVariant& flag) {
    return !isNull(flag) && flag.toString() == QLatin1String("Y");
}

std::optional<qint32> BaudRateOf(const QString& text) {
    // Digits only: no sign, blank or separator, and at most the seven digits of the highest.
    if (text.isEmpty() || text.size() > 7) return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    // Seven digits at most keep the value under ten million, so toInt cannot overflow. A value
    // such as 5000000 passes the digit check and is refused by the range test below.
    const qint32 rate = text.toInt();
    if (rate < kLowestBaudRate || rate > kHighestBaudRate) return std::nullopt;
    return rate;
}

ProgramOptions OptionsFromRow(const Row& row) {
    auto flag = [&](const char* field) { return IsYes(row.value(QLatin1String(field))); };
    auto text = [&](const char* field) -> std::optional<QString> {
        const QVariant& v = row.value(QLatin1String(field));
        if (isNull(v)) return std::nullopt;
        return v.toString();
    };
    ProgramOptions o;
    o.printAfterSave = flag("OT2");
    o.askBeforePrinting = flag("AskForBillPrinting");
    o.userLayout = flag("OT3");
    o.classicalPrinting = flag("OT19");
    o.directToPrinter = flag("OT4");
    o.pickTare = flag("OT22");
    o.scaleOn = flag("OT20");
    // OT20 gives two settings. "Y" sets both, "N" and Null set neither, and any other text, such
    // as "" or "y", sets only pollScale.
    const QVariant& scale = row.value(QStringLiteral("OT20"));
    o.pollScale = !isNull(scale) && scale.toString() != QLatin1String("N");
    o.comPort = row.value(QStringLiteral("OT21"));
    o.baudRate = text("OT34").value_or(QString());
    // Null and the empty text both fall back to 9600, so a cleared setting behaves like an unset
    // one.
    if (o.baudRate.isEmpty()) o.baudRate = QStringLiteral("9600");
    o.smsGateway = text("OT11");
    o.smsMobile = text("OT33");
    o.smsPart2 = text("OT12").value_or(QString());
    o.smsPart3 = text("OT13").value_or(QString());
    return o;
}

std::optional<Row> FirstOptionsRow(Database& db) {
    // ORDER BY rowid makes the first row the one with the lowest rowid, so a table that gains a
    // second row still yields the same one.
    return db.firstRow(QStringLiteral("SELECT * FROM Options ORDER BY rowid"));
}

std::optional<ProgramOptions> FindOptions(Database& db) {
    const auto row = FirstOptionsRow(db);
    if (!row) return std::nullopt;
    return OptionsFromRow(*row);
}

ProgramOptions ReadOptions(Database& db) {
    auto options = FindOptions(db);
    if (!options)
        throw RuntimeError(err::NoCurrentRecord, QStringLiteral("No current record."),
                           QStringLiteral("Options"));
    return *options;
}

std::optional<Row> FirstCompanyRow(Database& db) {
    return db.firstRow(QStringLiteral("SELECT * FROM Company ORDER BY rowid"));
}

}  // namespace tolvane
