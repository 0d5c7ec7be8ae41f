#pragma once

#include <QPageSize>
#include <QString>

class QTextDocument;

// A laid-out HTML document written as a PDF: one page per laid-out page on
// A4 (or the paper set), within the margins, scaled to the printable width
// when asked, with a page line under each page of a PDF of several pages.
class THtml2Pdf
{
public:
    THtml2Pdf();

    // The document to convert (not owned; its layout is changed by Render).
    QTextDocument* Viewer = nullptr;
    double LeftMarginCm = 0;
    double TopMarginCm = 0;
    double RightMarginCm = 0;
    double BottomMarginCm = 0;
    bool FitToWidth = true;
    bool ShowPageNumbers = false;
    // Empty: "Страница %d из %d  ".
    QString PageNumberFormat;

    // Swaps width and height when the wanted orientation differs (landscape: height below width).
    void SetLandscape(bool landscape);
    // Sets the paper and keeps the orientation.
    void SetPaperSize(QPageSize::PageSizeId paper);
    // The page width and height in points.
    double PageWidth() const { return FPageWidth; }
    double PageHeight() const { return FPageHeight; }

    // Lays the document out and writes the PDF into the file (replaced).
    // Raises Exception when there is no document or the file cannot be written.
    void Render(const QString& fileName);

private:
    double FPageWidth;
    double FPageHeight;
};
