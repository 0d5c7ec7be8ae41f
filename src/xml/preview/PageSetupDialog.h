#pragma once

#include "xml/preview/PageSetupStore.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

// "Параметры страницы": the header and footer (page-code notation), the four
// margins in inches and shrinking to the page width, as the page setup stores them.
class TPageSetupDialog : public QDialog
{
public:
    explicit TPageSetupDialog(QWidget* parent = nullptr);

    QLineEdit* edHeader = nullptr;
    QLineEdit* edFooter = nullptr;
    QLineEdit* edMarginTop = nullptr;
    QLineEdit* edMarginBottom = nullptr;
    QLineEdit* edMarginLeft = nullptr;
    QLineEdit* edMarginRight = nullptr;
    QCheckBox* cbShrinkToFit = nullptr;

    // Fills the fields; shrinking is on unless the stored value is exactly "no".
    void SetSetup(const TIEMargin& setup);
    // The fields as the store keeps them: shrinking "yes" or "no".
    TIEMargin Setup() const;
};
