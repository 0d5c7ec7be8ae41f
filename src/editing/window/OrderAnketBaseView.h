#pragma once

#include "editing/window/AnketRules.h"
#include "editing/window/DescribedPage.h"

#include <memory>

class TDataSource;
class TKVBBatchQuery;
class TfrmDirectoryItemAnketa;

// The base page of the orders that carry questionnaires of persons beside
// their body: the document's rows of table ankets, kept in a second dataset
// and saved, cancelled and checked with the body. A questionnaire is edited
// in the questionnaire editor of its kind; a person's data is copied between
// the directory of persons and the order, each way only with the user's
// consent. A questionnaire order's page is described by data as any other
// (an empty description: a page that builds its own controls).
class TfrmOrderAnketBaseView : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrderAnketBaseView(TPageDescription description = {}, QWidget* parent = nullptr);
    ~TfrmOrderAnketBaseView() override;

    // The document's questionnaire rows and their data source.
    TKVBBatchQuery& dsAnkets() const { return *FAnkets; }
    TDataSource& dsAnketsSource() const { return *FAnketsSource; }

    // The highest ANKET_ID given out for the document: a new questionnaire
    // takes the next one.
    int FAnketID = 0;
    // The questionnaire format version the editor is made for; 1 once opened.
    int FAnketVersion = 0;

    // --- virtual operations of questionnaire pages ---
    // The role and the kind of the page's person; every questionnaire page
    // that uses them answers its own, here they raise.
    virtual TAnketPersonType GetPersonType();
    virtual TAnketType GetAnketType();
    // Checks the questionnaires before the body's checks; here nothing (False).
    virtual bool CheckAnkets();

    // --- overridden ---
    // Reads the highest stored ANKET_ID and the questionnaire rows (read-only
    // in a read-only document), then the body.
    void OpenBodyOrder(int ADocID) override;
    // The questionnaires' pending changes are dropped, then the body's.
    void CancelEdit() override;
    // Offers changed questionnaires to the directory, empties each row's
    // columns of the other person kind, writes the questionnaires, then the body.
    void UpdateEdit() override;
    // CheckAnkets, then the page's checks; the check run's result.
    TErrorType SyntaxCheck(int ADocID) override;
    // The body's answer, or a questionnaire changed and not yet saved.
    bool IsModified() override;
    // The questionnaires are closed, then the body.
    void CloseData() override;

    // --- interfaces ---
    // Edits the person's questionnaire of the order in the editor of the kind
    // (a new row when ForceNew or when the order has none); answers its
    // ANKET_ID, or 0 when a row added for this call was cancelled. Cancel
    // puts every value of an existing row back. In a read-only document the
    // editor shows the current row and nothing is added, copied or restored.
    int OpenAnket(const QString& Person_c, TAnketType AnketType, TAnketPersonType PersonType, bool ForceNew);
    // Runs the editor's own check over the order's questionnaire without
    // showing it (its errors join the current check run); answers -1.
    int OpenAnketThis(const QString& Person_c, TAnketType AnketType, TAnketPersonType PersonType);
    // The editor of the kind and the page's version over the current
    // questionnaire row (prepared unforced), its person code bound to
    // PERSON_C, with the role; the caller owns it.
    std::unique_ptr<TfrmDirectoryItemAnketa> CreateAnketForm(TAnketType AnketType, TAnketPersonType PersonType);
    // Asks to copy the directory's questionnaire of the person into the
    // current row (or, for a person not in the directory, to start a new
    // one); a clearing client's kind asks nothing. Nothing for an empty code.
    void CopyAnketToOrder(const QString& Person_c, TAnketType AnketType);
    // Offers each changed questionnaire whose person is in the directory to
    // the directory; persons not there are not added.
    void CopyOrderToAnket();
    // False, with a warning that focuses the control, when its text holds a
    // character a questionnaire code may not hold.
    bool CheckAnketCode(QWidget* control);

protected:
    // The findings the check run added from the index on (the questionnaire
    // editor's own lines) become one error on the control; those of other
    // pages, before the index, stay.
    void SummarizeAnketErrors(int firstIndex, const QString& text, QWidget* control);
    // Puts the questionnaire row in place for editing: a new row (the next
    // ANKET_ID, the document's DOC_ID) when forced or when there is none,
    // else the current row into edit. True when a row was appended; nothing
    // in a read-only document.
    bool PrepareAnketRow(bool ForceNew);
    // Makes the editor of the kind and version (CreateAnketaForm); pages and
    // tests may give another.
    virtual TfrmDirectoryItemAnketa* NewAnketEditor(TAnketType AnketType, int Version);

private:
    // Unless the document is read-only: the directory's questionnaire offered
    // for a new person, then the row's PERSON_C and F_OR_P set where they differ.
    void SetAnketPerson(const QString& Person_c, TAnketType AnketType);
    bool AnketsUnsaved() const;

    std::unique_ptr<TKVBBatchQuery> FAnkets;
    std::unique_ptr<TDataSource> FAnketsSource;
};
