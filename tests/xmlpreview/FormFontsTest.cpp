// Every font family the delivered print forms name is rendered in a font of
// its metrics: a row wraps where it does on any machine the install script
// prepared, whatever other fonts are there.
#include "updatelib/UpdateContext.h"

#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Each family the forms may name, with the families of the same glyph widths.
const QMap<QString, QStringList> kMetricTwins = {
    {QStringLiteral("Times New Roman"), {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                                         QStringLiteral("Tinos")}},
    {QStringLiteral("Arial"), {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")}},
    {QStringLiteral("DejaVu Sans"), {QStringLiteral("DejaVu Sans")}},
};

// The families the delivered forms name in their font-family lists, generic ones aside.
QSet<QString> FamiliesTheFormsName()
{
    LoadResourceBytes(QStringLiteral("printforms/RESTR_FORMS_CSS")); // the resources are registered on first use
    static const QRegularExpression declaration(QStringLiteral("font-family\\s*:\\s*([^;}\"]*(\"[^\"]*\"[^;}\"]*)*)"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QSet<QString> generic{QStringLiteral("serif"), QStringLiteral("sans-serif"), QStringLiteral("monospace")};
    QSet<QString> families;
    QDirIterator it(QStringLiteral(":/kestrin/printforms"), QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(file.readAll());
        for (auto match = declaration.globalMatch(text); match.hasNext();)
            for (QString family : match.next().captured(1).split(QLatin1Char(','))) {
                family = family.trimmed().remove(QLatin1Char('"')).remove(QLatin1Char('\''));
                if (!family.isEmpty() && !generic.contains(family.toLower()))
                    families << family;
            }
    }
    return families;
}

TEST(FormFontsTest, EveryFamilyTheFormsNameIsRenderedInAFontOfItsMetrics)
{
    const QSet<QString> families = FamiliesTheFormsName();
    ASSERT_TRUE(families.contains(QStringLiteral("Times New Roman")));
    for (const QString& family : families) {
        ASSERT_TRUE(kMetricTwins.contains(family)) << family.toStdString() << ": a family no twin is known for";
        const QString rendered = QFontInfo(QFont(family)).family();
        EXPECT_TRUE(kMetricTwins.value(family).contains(rendered))
            << family.toStdString() << " is rendered in " << rendered.toStdString()
            << ": scripts/install-deps installs its metric twins";
    }
}

} // namespace
