#pragma once

#include "TempDir.h"

#include "documents/ports/XmlPreviews.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>
#include <QStringList>

#include <vector>

// What the preview tests share: HTML fixtures written into a folder of the
// test, the page setup stored as a test needs it, and PDF files read back with
// the poppler tools (pdftotext, pdfinfo).

// An HTML page with the META tags ("NAME", "content" pairs) and the body.
QByteArray HtmlPage(const QStringList& metaPairs, const QString& body);
// A body of that many paragraphs, enough to fill about one A4 page each 50.
QString Paragraphs(int count, const QString& word = QStringLiteral("Строка"));

// Stores the page setup: footer, Shrink_To_Fit and the four margins, empty
// texts standing for values not set.
void StorePageSetup(const QString& footer, const QString& shrinkToFit = QString(), const QString& marginLeft = QString(),
                    const QString& marginTop = QString(), const QString& marginRight = QString(),
                    const QString& marginBottom = QString());

struct TPdfWord
{
    int Page = 0; // from 1
    QString Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};
// The words of the PDF with their boxes in points (pdftotext -bbox).
std::vector<TPdfWord> PdfWords(const QString& pdfFile);
// The text of the PDF (pdftotext -layout), pages separated by form feeds.
QString PdfText(const QString& pdfFile);
// The text of the PDF in the order it was drawn, cell after cell (pdftotext
// -raw), with every line break and run of blanks folded into one blank: a row
// reads the same wherever its cells wrap, which depends on the fonts at hand.
QString PdfFlowText(const QString& pdfFile);
// Whether the printed text shows the expected one, blanks and line breaks
// left out of both: where a cell wraps (between words, or inside a word in a
// narrow column) and how far apart two cells stand never decide.
testing::AssertionResult ShowsText(const QString& printed, const QString& expected);
// The size of the first page in points and the page count (pdfinfo).
struct TPdfInfo
{
    double Width = 0;
    double Height = 0;
    int Pages = 0;
};
TPdfInfo PdfInfo(const QString& pdfFile);
// The words of one page.
std::vector<TPdfWord> WordsOfPage(const std::vector<TPdfWord>& words, int page);
// The first word with that text; a word with empty text when none.
TPdfWord FindWord(const std::vector<TPdfWord>& words, const QString& text);

// Shows a print form by rendering it to PDF (PdfFile), as the preview lays the
// page out; keeps the files of the print folder, the stylesheet's text and the
// page made of the print data.
class TRenderingPreviews final : public IXmlPreviews
{
public:
    void ShowHTMLPreview(const QString& fileName, const QString& xslFileName, bool, const QString&, const QString&,
                         QObject*) override;
    void ShowHTMLFilePreview(const QString&) override;
    void CreateEmbeddedHTMLPreview(const QString&, const QString&, QObject*) override;
    void ShowISODocumentPreview(const QString&, bool, int) override;

    // Lays the HTML out with the files of the folder beside it and writes the PDF.
    static void Render(const QString& html, const QString& folder, const QString& pdfFile);

    QString PdfFile;
    QStringList Files;
    QByteArray Template;
    QString Html;
};
