#include "PreviewTestSupport.h"

#include "xml/XMLDocHelper.h"
#include "xml/preview/Html2Pdf.h"
#include "xml/preview/PageSetupStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

namespace {

// Blocks for up to 60 seconds. A tool that cannot start, runs out of time or exits with a nonzero
// code adds a non-fatal failure, so the calling test goes on with an empty string.
QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// The texts go into the markup unescaped, so a body may hold tags, but a META value must not
// contain a double quote.
QByteArray HtmlPage(const QStringList& metaPairs, const QString& body)
{
    QString metas;
    // Stops before a name without a content: three entries give one tag.
    for (int i = 0; i + 1 < metaPairs.size(); i += 2)
        metas += QStringLiteral("<meta name=\"%1\" content=\"%2\">\n").arg(metaPairs.at(i), metaPairs.at(i + 1));
    // Both texts are put in by a single arg call, so a "%1" or "%2" inside the body is not taken
    // for a placeholder. The declared charset has to match the UTF-8 bytes returned.
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n%1"
                          "<title>Форма</title></head><body>%2</body></html>")
        .arg(metas, body)
        .toUtf8();
}

QString Paragraphs(int count, const QString& word)
{
    QString body;
    // The number makes each paragraph distinct, so a word found in the PDF can be traced to its
    // place.
    for (int i = 1; i <= count; ++i)
        body += QStringLiteral("<p>%1 %2</p>").arg(word).arg(i);
    return body;
}

// The values go to the store that the preview reads when it prints, so a test calls this before it
// renders. Arguments left out are written as empty texts rather than keeping what an earlier test
// stored.
void StorePageSetup(const QString& footer, const QString& shrinkToFit, const QString& marginLeft,
                    const QString& marginTop, const QString& marginRight, const QString& marginBottom)
{
    TIEMargin setup;
    setup.Footer = footer;
    setup.ShrinkToFit = shrinkToFit;
    setup.MarginLeft = marginLeft;
    setup.MarginTop = marginTop;
    setup.MarginRight = marginRight;
    setup.MarginBottom = marginBottom;
    TPageSetupStore::Write(setup);
}

std::vector<TPdfWord> PdfWords(const QString& pdfFile)
{
    const QString html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")});
    // Matches one word element per line and takes its text as it stands in the markup, without
    // decoding entities.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<TPdfWord> words;
    int page = 0;
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        // The words do not carry their page, so the page is counted from the opening tags: words
        // after the second "<page " line get 2.
        if (line.contains(QLatin1String("<page ")))
            ++page;
        const auto match = word.match(line);
        if (!match.hasMatch())
            continue;
        TPdfWord w;
        w.Page = page;
        w.XMin = match.captured(1).toDouble();
        w.YMin = match.captured(2).toDouble();
        w.XMax = match.captured(3).toDouble();
        w.YMax = match.captured(4).toDouble();
        w.Text = match.captured(5);
        words.push_back(w);
    }
    return words;
}

QString PdfText(const QString& pdfFile)
{
    return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfFile, QStringLiteral("-")});
}

QString PdfFlowText(const QString& pdfFile)
{
    // Folding also turns the form feeds between pages into blanks, so a check of a single page
    // needs PdfText instead.
    return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdfFile, QStringLiteral("-")}).simplified();
}

testing::AssertionResult ShowsText(const QString& printed, const QString& expected)
{
    // With all blanks gone, "Номер сче та" matches "Номер счета". The price is that a match may
    // also run across two neighbouring cells.
    const auto folded = [](const QString& text) {
        QString result;
        for (const QChar c : text)
            if (!c.isSpace())
                result += c;
        return result;
    };
    if (folded(printed).contains(folded(expected)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "«" << expected.toStdString() << "» is not in the printed text:\n"
                                       << printed.toStdString();
}

// A pattern that finds nothing gives an empty capture, which converts to 0, so a failed pdfinfo
// shows up as zero pages and a zero size.
TPdfInfo PdfInfo(const QString& pdfFile)
{
    const QString text = RunTool(QStringLiteral("pdfinfo"), {pdfFile});
    TPdfInfo info;
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+([0-9]+)"));
    const auto s = size.match(text);
    info.Width = s.captured(1).toDouble();
    info.Height = s.captured(2).toDouble();
    info.Pages = pages.match(text).captured(1).toInt();
    return info;
}

// Keeps the order of the input, so the last element is the last word pdftotext reported for that
// page.
std::vector<TPdfWord> WordsOfPage(const std::vector<TPdfWord>& words, int page)
{
    std::vector<TPdfWord> result;
    for (const TPdfWord& w : words) {
        if (w.Page == page)
            result.push_back(w);
    }
    return result;
}

// Compares the whole word, case included. A caller tells a miss by the empty Text, since the
// coordinates of a missing word are plain zeros.
TPdfWord FindWord(const std::vector<TPdfWord>& words, const QString& text)
{
    for (const TPdfWord& w : words) {
        if (w.Text == text)
            return w;
    }
    return {};
}

void TRenderingPreviews::ShowHTMLPreview(const QString& fileName, const QString& xslFileName, bool, const QString&,
                                         const QString&, QObject*)
{
    const QDir folder = QFileInfo(fileName).absoluteDir();
    // The folder is listed during the call, so the names remain available to the test even if the
    // print files are removed later.
    Files = folder.entryList(QDir::Files, QDir::Name);
    QFile xsl(xslFileName);
    Template = xsl.open(QIODevice::ReadOnly) ? xsl.readAll() : QByteArray();
    TXMLDocHelper data;
    data.LoadFromFile(fileName, true);
    Html = data.TransformWithXSL(xslFileName);
    Render(Html, folder.absolutePath(), PdfFile);
}

// The print-form tests expect the route through ShowHTMLPreview only; this and the two methods
// below fail the test if another preview is asked for.
void TRenderingPreviews::ShowHTMLFilePreview(const QString&)
{
    ADD_FAILURE() << "ShowHTMLFilePreview";
}

void TRenderingPreviews::CreateEmbeddedHTMLPreview(const QString&, const QString&, QObject*)
{
    ADD_FAILURE() << "CreateEmbeddedHTMLPreview";
}

void TRenderingPreviews::ShowISODocumentPreview(const QString&, bool, int)
{
    ADD_FAILURE() << "ShowISODocumentPreview";
}

void TRenderingPreviews::Render(const QString& html, const QString& folder, const QString& pdfFile)
{
    QTextDocument page;
    // The closing slash makes the last folder part of the base. Without it a relative "logo.png"
    // against "/tmp/print" would resolve to "/tmp/logo.png".
    page.setBaseUrl(QUrl::fromLocalFile(folder + QLatin1Char('/')));
    page.setHtml(html);
    THtml2Pdf pdf;
    // The converter only points at the document, which is declared first and so outlives it.
    pdf.Viewer = &page;
    pdf.Render(pdfFile);
}
