#pragma once

#include "editing/window/BaseOrderView.h"

class QLabel;

// The stand-in page for an editor identifier that a descriptor lists but no
// page class is registered under: it says which tab is missing and opens no
// data, so that the document's other pages still work.
class TfrmPageNotFoundView : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TfrmPageNotFoundView(QWidget* parent = nullptr);
    ~TfrmPageNotFoundView() override;

    // The identifier that was not found.
    QString NotFondPageName;
    QLabel* lbError() const { return FLbError; }

    void OpenBodyOrder(int ADocID) override;
    bool IsModified() override;
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;

private:
    QLabel* FLbError = nullptr;
};
