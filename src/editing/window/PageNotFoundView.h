#pragma once

#include "editing/window/BaseOrderView.h"

class QLabel;

class TOrderViewList;

// The stand-in page for an editor identifier that a descriptor lists but no
// page class is registered under: it says which tab is missing and opens no
// data, so that the document's other pages still work and can be read. A page
// the program lacks cannot have been checked, so its check is an error of its
// tab: the document is never taken for checked, signed or sent.
class TfrmPageNotFoundView : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TfrmPageNotFoundView(QWidget* parent = nullptr);
    ~TfrmPageNotFoundView() override;

    // The identifier that was not found.
    QString NotFondPageName;
    QLabel* lbError() const { return FLbError; }
    // "Программная ошибка: закладка «<identifier>» недоступна".
    QString MissingPageText() const;

    void OpenBodyOrder(int ADocID) override;
    bool IsModified() override;
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;

private:
    QLabel* FLbError = nullptr;
};

// The tab caption of the page an identifier names, in words: "26_1" is
// "Поручение", "trzfiles" "Файлы". The stand-in's tab carries it.
QString StandInPageCaption(const QString& identifier);
// "Программная ошибка: закладка «<identifier>» недоступна": what the stand-in
// page of the identifier shows and reports.
QString MissingPageText(const QString& identifier);
// The texts of the stand-in pages among the pages, in page order (none: empty).
QStringList MissingPageTexts(const TOrderViewList* pages);
