#pragma once

#include "editing/window/DescribedPage.h"

#include <vector>

class TDBCodeEdit;
class TOrder93ParamsFrame;
struct TOrder93Line;
struct TOrder93LineError;
struct TOrder93LineFacts;

// The pages of order 93 made from their descriptions (Order93Pages): the
// first format ("93_1") and, as small subclasses that only name their
// class, the second ("93_2") and third ("93_3"); what each format adds is
// told by its description's id. What a table cannot say stays here: the
// parameter lines are opened with the body, stored after it and checked
// line by line; the account and section lookups follow the depositor and
// account with the codes bound to the statements.
class TfrmOrder93View1 : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder93View1(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder93View1() override;

    TDBCodeEdit* ceDeponent = nullptr;
    TDBCodeEdit* ceAccount = nullptr;
    // From the second format on; null in the first.
    TDBCodeEdit* ceSection = nullptr;
    TOrder93ParamsFrame* frmo93_changeParams1 = nullptr;

    // 1, 2 or 3, by the description's id.
    int Format() const { return FFormat; }

    // The account lookup (and the section lookup) narrowed to the depositor.
    void SetAccountLookup();
    void SetSectionLookup();
    // An account chosen while the depositor is empty brings its depositor.
    void FillDepositorOfAccount();
    // The list's line editor gets the trimmed depositor (third format).
    void HandDepositorToList();

    // What the directories say of a line (read with the codes bound).
    TOrder93LineFacts LineFacts(const TOrder93Line& line) const;

    // --- overridden ---
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    // The second format's section rules (on its own page only).
    void CheckSectionRules();
    // Every line through the row check until the first that fails; false then.
    bool CheckLines();
    void Report(const TOrder93Line& line, const TOrder93LineError& error);
    QString BodyText(const QString& column) const;

    int FFormat = 1;
};

class TfrmOrder93View2 : public TfrmOrder93View1
{
    Q_OBJECT

public:
    using TfrmOrder93View1::TfrmOrder93View1;
};

class TfrmOrder93View3 : public TfrmOrder93View2
{
    Q_OBJECT

public:
    using TfrmOrder93View2::TfrmOrder93View2;
};
