/*
 * Works out how a form sits on paper by merging two sources: a margin the form gives wins, and the
 * stored page setup, parsed from text with defaults, fills the rest.
 */
#include "xml/preview/PageLayout.h"

namespace {

double SetupMargin(const QString& text, double fallback)
{
    bool ok = false;
    QString normal = text.trimmed();
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    const double value = normal.toDouble(&ok);
    return ok ? value : fallback;
}

double FormOrSetup(double form, double setup)
{
    // -1 marks a margin the form leaves out, so a form margin of 0 counts as given and wins over
    // the setup.
    return form > -1 ? form : setup;
}

} // namespace

QMarginsF PageSetupMarginsInch(const TIEMargin& setup)
{
    return QMarginsF(SetupMargin(setup.MarginLeft, 0.8), SetupMargin(setup.MarginTop, 0.2),
                     SetupMargin(setup.MarginRight, 0.2), SetupMargin(setup.MarginBottom, 0.2));
}

bool PageSetupFitsToWidth(const TIEMargin& setup)
{
    return setup.ShrinkToFit != QLatin1String("no");
}

TPrintFrame PrintFrameOf(const QString& orientation, const THtmlMargins& formMargins, const TIEMargin& setup)
{
    const QMarginsF page = PageSetupMarginsInch(setup);
    TPrintFrame frame;
    frame.Landscape = orientation.compare(QLatin1String("LANDSCAPE"), Qt::CaseInsensitive) == 0;
    frame.MarginsInch = QMarginsF(FormOrSetup(formMargins.Left, page.left()), FormOrSetup(formMargins.Top, page.top()),
                                  FormOrSetup(formMargins.Right, page.right()),
                                  FormOrSetup(formMargins.Bottom, page.bottom()));
    frame.FitToWidth = PageSetupFitsToWidth(setup);
    return frame;
}
