#pragma once

#include <QString>

// The page setup of printing: header, footer and margins (texts in inches) and
// whether a page is shrunk to fit. It lives in the workstation's settings
// store under the key "PageSetup"; the page-setup dialog writes it, printing
// and the PDF output read it.
struct TIEMargin
{
    QString Footer;
    QString Header;
    QString MarginTop;
    QString MarginLeft;
    QString MarginRight;
    QString MarginBottom;
    QString ShrinkToFit;
};

class TPageSetupStore
{
public:
    // The key of the values "footer", "header", "margin_top", "margin_left",
    // "margin_right", "margin_bottom" and "Shrink_To_Fit".
    static QString Key();
    // The stored values; empty where the key or a value is missing.
    static TIEMargin Read();
    // Stores every value (an empty one too). Raises ERegistryException when
    // the store cannot be written.
    static void Write(const TIEMargin& setup);
};

// The stored page setup (TPageSetupStore::Read).
TIEMargin ReadIEPageSetup();
