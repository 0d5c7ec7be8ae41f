#pragma once

#include <QWidget>

#include <memory>

class TfrmBaseOrderView;
class TParamStore;

// The read-only view of one page of a document placed into a window control
// of the document list. It owns the page and the page's parameter store for
// as long as it lives, also when it shows the page's questionnaire editor in
// place of the page (that editor shows the page's data), and the caller
// clears it as any other child of the control.
class TDocumentPreview final : public QWidget
{
    Q_OBJECT

public:
    // Takes the page (opened on the document with a store holding only
    // "DOCID") and places itself on the host, disabled and at the top.
    TDocumentPreview(QWidget* host, TfrmBaseOrderView* page, std::unique_ptr<TParamStore> params);
    ~TDocumentPreview() override;

    TfrmBaseOrderView* Page() const { return FPage; }
    // What is shown: the page, or the questionnaire editor in its place.
    QWidget* Shown() const { return FShown; }
    // Shows the page's questionnaire editor, without its bottom panel, in
    // place of the page; none (a page without one): the page stays shown.
    void ShowAnketForm();

private:
    std::unique_ptr<TParamStore> FParams;
    TfrmBaseOrderView* FPage = nullptr;
    QWidget* FShown = nullptr;
};
