#pragma once

#include "editing/controls/CodeEdit.h"
#include "editing/window/BaseOrderView.h"
#include "editing/window/OrderViewClass.h"
#include "editing/window/PageDescription.h"

#include <QHash>

class TfrmDescribedPage;

// What happened to a control of a described page.
enum class TControlEvent {
    Entered,    // it got the focus
    Changed,    // its text changed (a code edit's code, typed, chosen or read)
    CodeChosen, // a code edit's code was chosen (the circumstances tell how)
    Left,       // the user left it (a code edit's exit, a text edit's end of editing, an amount or date written)
    Clicked,    // a check box was clicked
};

// What a described page leaves to code: the page's rules hear of the events
// of its controls and of the body through these hooks. One rules object
// serves every page of its description; it keeps no state of a page.
class IPageRules
{
public:
    virtual ~IPageRules() = default;
    // A control's event; the circumstances tell of CodeChosen only.
    virtual void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                              TChangeCircumstances circumstances) const;
    // The body was read: the fields that may take a default take it.
    virtual void Defaulted(TfrmDescribedPage& page) const;
    // A code edit's lookup button was pressed; told after the edit did its
    // own (its dialog closed, or refused on a read-only order).
    virtual void ButtonClicked(TfrmDescribedPage& page, const QString& control) const;
    // The page's tab was entered.
    virtual void PageEntered(TfrmDescribedPage& page) const;
    // The described checks are declared: the rules declare those that depend on values.
    virtual void ChecksDeclared(TfrmDescribedPage& page) const;
    // The described checks ran: the checks that weigh fields against each other.
    virtual void CrossCheck(TfrmDescribedPage& page) const;
    // The body and the page's frames are open.
    virtual void BodyOpened(TfrmDescribedPage& page) const;
    // The body was written.
    virtual void BodySaved(TfrmDescribedPage& page) const;
};

// The page made from a description: its panels and controls are built from
// the description's tables, bound to the columns of its body, its described
// checks declared with their texts (the descriptor's order_checks rules still
// apply after them), and what is code handed to the description's rules
// through the hooks of IPageRules. A page that holds more than fields (a list
// frame) has its frame placed by the description and keeps a small subclass
// for opening, saving and checking that frame.
class TfrmDescribedPage : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TfrmDescribedPage(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmDescribedPage() override;

    const TPageDescription& Description() const { return FDescription; }
    // The control, name box, frame or panel of the name; null when the page has none.
    QWidget* Control(const QString& name) const { return FControls.value(name); }
    template <class T>
    T* Control(const QString& name) const
    {
        return dynamic_cast<T*>(Control(name));
    }
    bool Has(const QString& name) const { return FControls.contains(name); }

    // While the body is being read: the controls show the stored values one
    // by one, and rules that weigh one field against another wait for all.
    bool OpeningBody() const { return FOpeningBody; }

    // Each top-level column as high as its shown blocks, the page as its shown panels.
    void CalcFormHeight();
    // The height the page's shown panels take.
    int GetFormHeight() const;

    // --- overridden ---
    // The body, then the frames (OpenFrames), the folding blocks folded, then the rules.
    void OpenBodyOrder(int ADocID) override;
    void SetDefaultValue() override;
    // The described checks, then the rules'; declared checks mark the edits.
    void SetChecks() override;
    // The inherited check, then the rules' cross-field check.
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void OnPageEnter() override;

protected:
    // The page's frames are opened on the document; here nothing.
    virtual void OpenFrames(int ADocID);
    // The controls' events reach the rules no more: for a page going away,
    // whose closing body empties its controls.
    void Unhook();

private:
    void Build();
    QWidget* MakePanel(const TPanelDesc& panel, QWidget* parent);
    QWidget* MakeField(const TFieldDesc& field, QWidget* parent);
    void Fill(const QString& panel, QWidget* container);
    void Hook(const TFieldDesc& field, QWidget* control);
    void Tell(const QString& control, TControlEvent event, TChangeCircumstances circumstances = ccOnExit);

    TPageDescription FDescription;
    QHash<QString, QWidget*> FControls;
    bool FOpeningBody = false;
    bool FHooked = true;
};

// The page class of a description for the page registry; Page is
// TfrmDescribedPage or a small subclass of it taking the description.
template <class Page = TfrmDescribedPage>
TOrderViewClass DescribedPageClass(const TPageDescription& description)
{
    return TOrderViewClass{QString::fromLatin1(Page::staticMetaObject.className()),
                           [description]() -> TfrmBaseOrderView* { return new Page(description); },
                           &Page::VisibleForThisDoc};
}
