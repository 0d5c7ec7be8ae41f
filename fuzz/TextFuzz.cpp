// FormatText and the text parsers. The first byte picks the routine, the rest
// is its text (UTF-8). A text a routine does not take may raise EConvertError;
// anything else that escapes, or a crash, is a finding.

#include "FuzzSupport.h"

#include "core/text/Bcd.h"
#include "core/text/FormatText.h"
#include "core/text/MiscUtil.h"
#include "core/text/StrUtils.h"

#include <QDate>
#include <QDateTime>

#include <functional>

namespace {

// The arguments every format is tried with: one of each kind it may ask for.
const QVariantList& formatArguments()
{
    static const QVariantList args{42, -7, qint64(12345678901LL), uint(4000000000u), 2.5, -1e300,
                                   QStringLiteral("текст"), QVariant(), QStringLiteral("%s"), 0};
    return args;
}

void checkFormat(const QString& text)
{
    const QString out = FormatText(text, formatArguments());
    // A directive writes at most its width or precision (4096) or its argument,
    // so no format makes a text of gigabytes.
    if (out.size() > (text.size() + 1) * 5000)
        fuzz::Fail(QStringLiteral("FormatText wrote %1 characters for a format of %2").arg(out.size()).arg(text.size()));
}

void checkIsoDate(const QString& text)
{
    const QDate date = IsoXmlToDate(text);
    if (DateToIsoXml(date) != QString(text.left(10)).replace(QLatin1Char('/'), QLatin1Char('-')))
        fuzz::Fail(QStringLiteral("IsoXmlToDate read %1 from %2").arg(DateToIsoXml(date), text));
}

void checkIsoDateTime(const QString& text)
{
    const QDateTime moment = IsoXmlToDateTime(text);
    if (DateTimeToIsoXml(moment) != QString(text.left(19)).replace(QLatin1Char('/'), QLatin1Char('-')))
        fuzz::Fail(QStringLiteral("IsoXmlToDateTime read %1 from %2").arg(DateTimeToIsoXml(moment), text));
}

const std::function<void(const QString&)> routines[] = {
    checkFormat,
    checkIsoDate,
    checkIsoDateTime,
    [](const QString& t) { (void)NormalizeNumberText(t, QLatin1Char('.')); },
    [](const QString& t) { (void)NormalizeAmountText(t, QLatin1Char(',')); },
    [](const QString& t) { (void)NumberToWords(t, 0); },
    [](const QString& t) { (void)NumberToWords(t, 1); },
    [](const QString& t) { (void)NumberToWords(t, 3); },
    [](const QString& t) { (void)NumberToWords(t, 4); },
    [](const QString& t) { (void)StdTextToDateTime(QStringLiteral("dd.mm.yyyy"), t); },
    [](const QString& t) { (void)StdTextToDateTime(QStringLiteral("yyyy-mm-dd"), t); },
    [](const QString& t) { (void)TBcd::parse(t).toString(2); },
    [](const QString& t) { (void)TextToBcd(t); },
    [](const QString& t) { (void)StrToFloatEx(t); },
    [](const QString& t) { (void)FormatTraceArgs(t, {QStringLiteral("a"), QStringLiteral("b")}); },
    [](const QString& t) { (void)XmlUnescape(XmlEscape(t)); },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const auto& routine = routines[data[0] % std::size(routines)];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        routine(text);
    } catch (const EConvertError&) {
    }
    return 0;
}
