/*
 * Turns colour settings text into one colour per document status. LoadColors fetches the user's
 * text or falls back to DefaultColors, and LoadColorsText rebuilds both the lines and the colour
 * array from it, so nothing of an earlier load remains. StatusColor only reads that array, so a
 * load must come first.
 */
#include "mainwindow/status/StatusColors.h"

#include "core/data/DBLib.h"

#include <QApplication>
#include <QPalette>

QString TStatusColors::DefaultColors()
{
    return QStringLiteral("ACCEPT=48896 EXECUTE=12632256 NACCEPT=5332142 NEXECUTE=5332142 RCVD=12632256 AGREED=48896 "
                          "TFINISHED=12632256 TNACCEPT=5332142 TINPROGRESS=48896 RECEIVED=12632256 ");
}

QColor TStatusColors::FromColorInteger(int value)
{
    // Red is the lowest byte: 5332142 is 0x515CAE, giving red 174, green 92, blue 81. Bits above
    // the third byte are ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QColor TStatusColors::WindowColor()
{
    return QApplication::palette().color(QPalette::Base);
}

void TStatusColors::LoadColors(int userId)
{
    const QVariant stored = GetParamValue(
        QStringLiteral("Select prop_data from user_props where prop_name = 'CUSTOMCOLORS' and user_id = :P0"), {userId},
        {ftInteger});
    LoadColorsText(stored.isValid() && !stored.isNull() ? stored.toString() : DefaultColors());
}

// An entry the settings already have is kept, its name compared without regard to case.
void TStatusColors::AddDefaultColor(const QString& name, const QString& value)
{
    for (const QString& line : FColors) {
        if (line.section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0)
            return;
    }
    FColors << name + QLatin1Char('=') + value;
}

void TStatusColors::LoadColorsText(const QString& settings)
{
    FStatusColors.fill(WindowColor());
    QString text = settings;
    text.remove(QChar(0));
    text.replace(QLatin1String("  "), QLatin1String(" "));
    FColors = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    AddDefaultColor(QStringLiteral("OLPROGRESS"), QStringLiteral("65535"));
    AddDefaultColor(QStringLiteral("OLDELAY"), QStringLiteral("255"));
    AddDefaultColor(QStringLiteral("OLEXPIRE"), QStringLiteral("9803263"));
    AddDefaultColor(QStringLiteral("OLFINISH"), QStringLiteral("32768"));

    // Lines are applied in order, so the last one for a status decides its colour.
    for (const QString& line : FColors) {
        const TDocStatus status = DocStatusFromCode(line.section(QLatin1Char('='), 0, 0));
        bool ok = false;
        const int value = line.section(QLatin1Char('='), 1).toInt(&ok);
        FStatusColors[std::size_t(status)] = ok ? FromColorInteger(value) : WindowColor();
    }
}

QColor TStatusColors::StatusColor(TDocStatus status) const
{
    return FStatusColors[std::size_t(status)];
}
