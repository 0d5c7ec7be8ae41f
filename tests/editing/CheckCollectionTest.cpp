// The declared checks of a form: what each kind reports into the program's
// error list, how the controls are found and marked, and the collection's
// bookkeeping, over a small page of bound edits.
#include "CheckResultsSupport.h"

#include "core/data/KVBClientDataSet.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/DataSetCheckItem.h"
#include "editing/checks/FormBlockCheckItem.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/Frame.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

#include "QStringPrinter.h"

namespace {

// The background that marking gives to a required edit, compared with the palette's Base colour in
// the marking test.
const QColor kAqua(0, 255, 255);

// The program's list as "E <text>" and "W <text>" lines, in the order added.
QStringList Reported()
{
    QStringList lines;
    // The list is shared by the whole program, so it also holds whatever was reported since the
    // last BeginChecking.
    for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
        lines << (info.ErrorType() == etError ? QStringLiteral("E ") : QStringLiteral("W ")) + info.Description;
    return lines;
}

void AddTextField(TKVBClientDataSet& data, const char* name, TFieldType type = ftString)
{
    TFieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = type;
    // One size serves all the kinds of field made here. The texts the tests store are shorter than
    // 40 characters.
    def.size = 40;
    data.FieldDefs().push_back(def);
}

// A page of one row: bound edits of acc, ser, num and code, the edit of
// inner inside the frame "frmInner", and an unbound line edit.
class CheckCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts with an empty error list, since Reported() would otherwise include lines left by
        // earlier code.
        OrderSyntaxChecker().BeginChecking();
        // The field definitions have to be in place before CreateDataSet builds the dataset from
        // them.
        for (const char* name : {"acc", "ser", "num", "code", "inner"})
            AddTextField(data, name);
        data.CreateDataSet();
        // One blank row is posted, so the dataset is in browse state with a current row that Set
        // can edit.
        data.Append();
        data.Post();

        auto* layout = new QVBoxLayout(&page);
        acc = Bound<TkvbDBEdit>(layout, "acc");
        ser = Bound<TkvbDBEdit>(layout, "ser");
        num = Bound<TkvbDBEdit>(layout, "num");
        code = Bound<TDBCodeEdit>(layout, "code");
        frame = new TFrame(&page);
        frame->setObjectName(QStringLiteral("frmInner"));
        auto* frameLayout = new QVBoxLayout(frame);
        inner = Bound<TkvbDBEdit>(frameLayout, "inner");
        layout->addWidget(frame);
        plain = new QLineEdit(&page);
        layout->addWidget(plain);
        // Controls of a hidden parent are not looked at.
        page.show();
    }
    void TearDown() override { OrderSyntaxChecker().BeginChecking(); }

    template <class Edit>
    Edit* Bound(QVBoxLayout* layout, const char* field)
    {
        // The parent is taken from the layout: page for the outer edits, the frame for inner. That
        // parentage is what makes inner belong to frmInner when a check is limited to a frame.
        auto* edit = new Edit(layout->parentWidget());
        edit->SetDataSource(&data, QString::fromLatin1(field));
        layout->addWidget(edit);
        return edit;
    }

    // Puts the row in edit mode and sets the field.
    void Set(const char* field, const QString& value)
    {
        // Edit is called only from browse state, so a second Set continues the same edit. Set does
        // not post, and the checks that follow read the row while it is still being edited.
        if (data.State() == dsBrowse)
            data.Edit();
        data.FieldByName(QString::fromLatin1(field)).SetAsString(value);
    }

    // Declared before page on purpose of lifetime: members are destroyed in reverse order, so the
    // bound edits go with page while their dataset still exists.
    TKVBClientDataSet data;
    QWidget page;
    TkvbDBEdit* acc = nullptr;
    TkvbDBEdit* ser = nullptr;
    TkvbDBEdit* num = nullptr;
    TDBCodeEdit* code = nullptr;
    TFrame* frame = nullptr;
    TkvbDBEdit* inner = nullptr;
    QLineEdit* plain = nullptr;
    TCheckCollection checks;
};

struct KindCase
{
    const char* name;
    TCustomCheckType type;
    const char* value;
    // The expected lines in full, with their E or W prefix. An empty list means that the check
    // passes.
    QStringList reported;
    // What CheckAll is expected to return: etSuccess, etWarning or etError, in step with the line
    // reported.
    TErrorType result;
};

class EachKind : public CheckCollectionTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(EachKind, ReportsWhatFailsAgainstTheControlWithoutAPage)
{
    const KindCase& c = GetParam();
    Set("acc", QString::fromUtf8(c.value));
    // The check names the field ACC while the edit is bound to acc, so finding the control also
    // shows that case is ignored.
    TCustomCheckItem* item = checks.AddCheck(QStringLiteral("ACC"), QStringLiteral("Счёт"), c.type);
    // Set for every kind, though it matters to the length check alone: a required field holding
    // "1" still passes with it.
    item->Length = 6;

    EXPECT_EQ(checks.CheckAll(&page), c.result);
    EXPECT_EQ(Reported(), c.reported);
    EXPECT_EQ(item->GetEditComponent(), acc);
    // ReportedAt(0) needs a line to exist, so passing cases skip this part.
    if (!c.reported.isEmpty()) {
        EXPECT_EQ(FirstControlOf(ReportedAt(0)), acc);
        EXPECT_EQ(ReportedAt(0).PageIndex, kNoPage);
    }
}

// Empty text passes the length, numerals and disabled kinds; demanding a value is left to the
// required and desired kinds. For length 6, "12345" fails and "123456" passes. Digits of another
// script are refused as numerals, so a general Unicode digit test would break that case. The
// read-only and in-block kinds report nothing whatever the value. The case names become part of
// the test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EachKind,
    ::testing::Values(
        KindCase{"required_empty", ctRequired, "", {QStringLiteral("E Обязательное поле \"Счёт\" должно быть заполнено")},
                 etError},
        KindCase{"required_filled", ctRequired, "1", {}, etSuccess},
        KindCase{"length_empty_passes", ctLength, "", {}, etSuccess},
        KindCase{"length_short", ctLength, "12345", {QStringLiteral("E Поле \"Счёт\" должно содержать строго 6 символов")},
                 etError},
        KindCase{"length_exact", ctLength, "123456", {}, etSuccess},
        KindCase{"disabled_filled", ctDisabled, "x", {QStringLiteral("E Поле \"Счёт\" не должно быть заполнено")}, etError},
        KindCase{"disabled_empty", ctDisabled, "", {}, etSuccess},
        KindCase{"numerals_letter", ctOnlyNumerals, "12a", {QStringLiteral("E Значение поля \"Счёт\" должно быть цифровым")},
                 etError},
        KindCase{"numerals_other_digits", ctOnlyNumerals, "١٢", {QStringLiteral("E Значение поля \"Счёт\" должно быть цифровым")},
                 etError},
        KindCase{"numerals_digits", ctOnlyNumerals, "0123", {}, etSuccess},
        KindCase{"numerals_empty", ctOnlyNumerals, "", {}, etSuccess},
        KindCase{"desired_empty_warns", ctDesired, "", {QStringLiteral("W Поле \"Счёт\" желательно к заполнению")}, etWarning},
        KindCase{"desired_filled", ctDesired, "1", {}, etSuccess},
        KindCase{"read_only_checks_nothing", ctReadOnly, "x", {}, etSuccess},
        KindCase{"in_block_checks_nothing", ctRequiredInBlock, "", {}, etSuccess}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckCollectionTest, TheSecondFieldsTextIsJoinedToTheFirst)
{
    const struct
    {
        const char* ser;
        const char* num;
        TCustomCheckType type;
        bool fails;
    } cases[] = {
        {"", "", ctRequired, true},   {"", "777", ctRequired, false}, {"12", "3456", ctLength, false},
        {"12", "34", ctLength, true}, {"1", "x", ctOnlyNumerals, true},
    };
    // The fixture lives through all rounds, so both the error list and the declared checks are
    // emptied each time; otherwise the count of reported lines would include those of earlier
    // rounds.
    for (const auto& c : cases) {
        OrderSyntaxChecker().BeginChecking();
        checks.Clear();
        Set("ser", QString::fromLatin1(c.ser));
        Set("num", QString::fromLatin1(c.num));
        // The check judges the two texts as one: "12" and "3456" make six characters and pass,
        // "12" and "34" make four and fail, "1" and "x" give "1x", which is not numeric. For a
        // required pair one filled part is enough, as with "" and "777".
        TCustomCheckItem* item = checks.AddCheck(QStringLiteral("ser"), QStringLiteral("Паспорт"), c.type,
                                                 QStringLiteral("num"));
        item->Length = 6;
        checks.CheckAll(&page);
        EXPECT_EQ(Reported().size(), c.fails ? 1 : 0) << c.ser << "+" << c.num;
        // The second control is found by its field name in the same pass, whether or not the check
        // fails.
        EXPECT_EQ(item->GetEditComponent2(), num);
    }
}

TEST_F(CheckCollectionTest, AControlIsLookedForUntilItIsFound)
{
    TCustomCheckItem* item = checks.AddCheck(QStringLiteral("late"), QStringLiteral("Позже"), ctRequired);
    // A missing control is not an error: the item stays silent and keeps no control, so the next
    // pass searches again.
    checks.CheckAll(&page);
    EXPECT_TRUE(Reported().isEmpty()) << "no control, no report";
    EXPECT_EQ(item->GetEditComponent(), nullptr);

    // Created after page.show() and not shown itself. Its parent is visible, and that is enough
    // for the search to find it.
    auto* late = new TkvbDBEdit(&page);
    // The dataset has no field called late, so the edit has no text to give and the required check
    // reports it as empty.
    late->SetDataSource(&data, QStringLiteral("late"));
    checks.CheckAll(&page);
    EXPECT_EQ(Reported(), QStringList{QStringLiteral("E Обязательное поле \"Позже\" должно быть заполнено")});
    EXPECT_EQ(item->GetEditComponent(), late);

    // Limited to a frame, the one inside it is found, the one outside not.
    TCustomCheckItem* inFrame = checks.AddCheck(QStringLiteral("inner"), QStringLiteral("Внутри"), ctRequired);
    // The frame is matched by object name without regard to case: FRMINNER finds frmInner.
    inFrame->SetFrameName(QStringLiteral("FRMINNER"));
    TCustomCheckItem* outside = checks.AddCheck(QStringLiteral("acc"), QStringLiteral("Счёт"), ctRequired);
    // The edit of acc exists but sits directly on the page, so the limit to the frame hides it
    // from this item.
    outside->SetFrameName(QStringLiteral("frmInner"));
    // A marking pass looks for controls just as a checking pass does, but reports nothing.
    checks.MarkEdits(&page, false);
    EXPECT_EQ(inFrame->GetEditComponent(), inner);
    EXPECT_EQ(outside->GetEditComponent(), nullptr);
}

TEST_F(CheckCollectionTest, ACodeMissingFromTheDirectoryIsNamedByTheDirectorysOwnText)
{
    // Without a directory statement no code is found.
    TCustomCheckItem* item = checks.AddCECheck(code, QStringLiteral("Код"));
    // The custom text is set to show that this kind does not use it: the line expected below is
    // the directory's message with the value and the caption.
    item->CustomErrStr = QStringLiteral("свой текст");
    // AddCECheck was given only the control, so the field name must have come from its binding.
    ASSERT_EQ(item->FieldName(), QStringLiteral("code"));
    ASSERT_EQ(item->CheckType, ctCodeEditFound);

    checks.CheckAll(&page);
    EXPECT_TRUE(Reported().isEmpty()) << "an empty code passes";

    // No BeginChecking is needed before this pass, because the empty code left the list empty.
    Set("code", QStringLiteral("ZZ"));
    checks.CheckAll(&page);
    EXPECT_EQ(Reported(), QStringList{QStringLiteral("E Значение \"ZZ\" поля \"Код\" отсутствует в справочнике")});

    // A check walking the rows: the field's value is looked up.
    OrderSyntaxChecker().BeginChecking();
    // Disabled controls are the sign of a walk over the rows. The value is then taken from the
    // field, and QQ, not the earlier ZZ, has to appear in the message.
    data.DisableControls();
    Set("code", QStringLiteral("QQ"));
    checks.CheckAll(&page);
    data.EnableControls();
    EXPECT_EQ(Reported(), QStringList{QStringLiteral("E Значение \"QQ\" поля \"Код\" отсутствует в справочнике")});
}

TEST_F(CheckCollectionTest, AnItemThatCannotReadItsControlReportsOneLineInsteadOfRaising)
{
    // A label is a control whose text the check cannot read. As a local it is destroyed before
    // page, and so takes itself off its parent before page deletes its children.
    QLabel label(QStringLiteral("Надпись"), &page);
    checks.AddCheck(&label, QString(), QStringLiteral("Надпись"), ctRequired);
    // The field name is empty because the control is handed over directly, which is how an unbound
    // edit gets checked.
    checks.AddCheck(plain, QString(), QStringLiteral("Свободное"), ctRequired);
    // The failure of the first item becomes a line in the list, and the pass goes on to the
    // second, which reports the empty edit as usual.
    EXPECT_EQ(checks.CheckAll(&page), etError);
    EXPECT_EQ(Reported(), (QStringList{
                              QStringLiteral("E Добавьте обработку класса QLabel в BaseOrderView.GetTextFromComponent"),
                              QStringLiteral("E Обязательное поле \"Свободное\" должно быть заполнено"),
                          }));
    EXPECT_EQ(FirstControlOf(ReportedAt(1)), plain);
}

TEST_F(CheckCollectionTest, ChecksAreDeletedByFieldWithoutRegardToCase)
{
    checks.AddCheck(QStringLiteral("Acc"), QStringLiteral("Счёт"), ctRequired);
    // A number in place of a kind declares a length check; the lookup for ctLength below finds it.
    checks.AddCheck(QStringLiteral("acc"), QStringLiteral("Счёт"), 20);
    checks.AddCheck(QStringLiteral("ser"), QStringLiteral("Серия"), ctRequired);
    // Indexes follow the order of adding, from 0. The required check of the same field is at 0, so
    // 1 shows that the kind is compared too.
    EXPECT_EQ(checks.GetCheckIndex(QStringLiteral("ACC"), ctLength), 1);
    EXPECT_TRUE(checks.CheckIsDefine(QStringLiteral("SER"), ctRequired));
    EXPECT_FALSE(checks.CheckIsDefine(QStringLiteral("ser"), ctLength));

    checks.MarkEdits(&page, false); // the items find their controls
    // The field matches but the control does not, since both items have found acc. The marking
    // pass above is needed for this: before it the items hold no control to compare.
    checks.DelChecks(QStringLiteral("ACC"), num);
    EXPECT_EQ(checks.Count(), 3) << "another control's checks stay";
    // Given a kind instead of a control, DelChecks removes just the length check and leaves the
    // required one of the same field.
    checks.DelChecks(QStringLiteral("ACC"), ctLength);
    EXPECT_EQ(checks.GetCheckIndex(QStringLiteral("acc"), ctLength), -1);
    EXPECT_EQ(checks.Count(), 2);
    // Field and control both match now, which removes the remaining check of acc and leaves the
    // one of ser.
    checks.DelChecks(QStringLiteral("aCC"), acc);
    EXPECT_EQ(checks.Count(), 1);

    checks.AddCheck(QStringLiteral("ACC"), QStringLiteral("Счёт"), ctDesired);
    // The check just added has been through no pass and has no control yet. With nullptr as the
    // control it is deleted by its field name.
    checks.DelChecks(QStringLiteral("acc"), nullptr);
    ASSERT_EQ(checks.Count(), 1);
    EXPECT_TRUE(checks.CheckIsDefine(QStringLiteral("ser"), ctRequired));
}

// The rule rows of a dataset check: field, caption, length, required, kind.
class RuleRows : public TKVBClientDataSet
{
public:
    RuleRows()
    {
        // The order of these definitions fixes the indexes 0 to 4 that the call operator writes
        // through.
        AddTextField(*this, "field_name");
        AddTextField(*this, "caption");
        AddTextField(*this, "length", ftInteger);
        AddTextField(*this, "Required", ftBoolean);
        AddTextField(*this, "CHECK_TYPE");
        CreateDataSet();
    }

    // Adds one rule and posts it. The cursor stays on the row added last, so after three calls
    // RecNo is 3.
    void operator()(const char* field, const char* caption, int length, bool required, const char* type)
    {
        Append();
        Fields(0).SetAsString(QString::fromLatin1(field));
        Fields(1).SetAsString(QString::fromUtf8(caption));
        Fields(2).SetAsInteger(length);
        Fields(3).SetAsBoolean(required);
        Fields(4).SetAsString(QString::fromLatin1(type));
        Post();
    }
};

TEST_F(CheckCollectionTest, DataSetRulesApplyToEveryRow)
{
    RuleRows rules;
    // A length of 12 on a field that is not required; a value of another length gives a warning,
    // not an error.
    rules("acc", "Счёт", 12, false, "");
    rules("deal_date", "Дата сделки", 0, true, "");
    // Kind R limits the value to a fixed set of characters, which the error message spells out.
    rules("note", "Примечание", 0, false, "R");

    TKVBClientDataSet rows;
    AddTextField(rows, "acc");
    AddTextField(rows, "deal_date", ftDate);
    AddTextField(rows, "note");
    rows.CreateDataSet();
    QLineEdit button;
    // The page index 3 and the button are not checked themselves. They are passed on with each
    // reported line, to tell the user where the faulty rows can be reached.
    checks.AddDataSetChek(&rules, &rows, 3, &button);

    checks.CheckAll(&page);
    EXPECT_TRUE(Reported().isEmpty()) << "no rows, nothing checked";

    rows.Append();
    // The first row breaks two rules: the account has 10 characters instead of 12, and the date is
    // not set. Every character of its note is in the permitted set.
    rows.Fields(0).SetAsString(QStringLiteral("1234567890"));
    rows.Fields(2).SetAsString(QStringLiteral("Ok(1+2),A-Z:?"));
    rows.Post();
    rows.Append();
    // The second row has an account of 12 characters and a date, and breaks only the note rule:
    // Cyrillic letters, the semicolon and the percent sign are outside the set. Several wrong
    // characters still give one line.
    rows.Fields(0).SetAsString(QStringLiteral("123456789012"));
    rows.Fields(1).SetValue(QDate(2024, 3, 5));
    rows.Fields(2).SetAsString(QStringLiteral("счёт; 5%"));
    rows.Post();

    // A warning and errors come together, and the result is the graver of the two.
    EXPECT_EQ(checks.CheckAll(&page), etError);
    // Lines follow the rows, and within a row the order of the rules: two from the first row, then
    // one from the second.
    EXPECT_EQ(Reported(),
              (QStringList{
                  QStringLiteral("W В поле \"Счёт\" должно быть значение длиной 12 символов"),
                  QStringLiteral("E Обязательное поле \"Дата сделки\" должно быть заполнено"),
                  QStringLiteral("E В поле \"Примечание\" могут содержаться только следующие "
                                 "символы:0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()+:?"),
              }));
    for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
        EXPECT_EQ(info.PageIndex, 3);
        EXPECT_EQ(FirstControlOf(info), &button);
    }
    // Both cursors are on the last row, where the appends left them, so a check does not move the
    // user's current row.
    EXPECT_EQ(rows.RecNo(), 2);
    EXPECT_EQ(rules.RecNo(), 3);
}

// The old zero day stands for no date: a required date holding it is missing,
// the day after it is a date like any other.
TEST_F(CheckCollectionTest, ARequiredDateOfTheZeroDayIsMissing)
{
    RuleRows rules;
    rules("deal_date", "Дата сделки", 0, true, "");

    TKVBClientDataSet rows;
    AddTextField(rows, "deal_date", ftDateTime);
    rows.CreateDataSet();
    // Two rows, one for each day, and a single line expected below: the row of the 31st has to
    // pass.
    for (const QDate day : {QDate(1899, 12, 30), QDate(1899, 12, 31)}) {
        rows.Append();
        // Midnight matters: with a zero time the value is exactly zero in the old day count, and
        // the next day is one.
        rows.Fields(0).SetValue(QDateTime(day, QTime(0, 0)));
        rows.Post();
    }
    QLineEdit button;
    checks.AddDataSetChek(&rules, &rows, 0, &button);

    EXPECT_EQ(checks.CheckAll(&page), etError);
    EXPECT_EQ(Reported(), QStringList{QStringLiteral("E Обязательное поле \"Дата сделки\" должно быть заполнено")});
}

// A block that is empty or not, as the test says.
class FakeBlock : public IFormBlock
{
public:
    bool IsBlockEmpty() override { return empty; }
    // The check reads only whether the block is empty. The state goes to AddCheck, so nothing
    // needs to be kept here.
    void SetFormBlockState(TFormBlockState) override {}
    bool empty = true;
};

TEST_F(CheckCollectionTest, ABlockIsRequiredOrForbiddenAsAWhole)
{
    const QString required =
        QStringLiteral("E Блок \"Сделка\" должен быть заполнен согласно шаблону поручения и заполнению других полей");
    const QString forbidden = QStringLiteral("E Блок данных \"Сделка\" не должен быть заполнен. При сохранении "
                                             "поручения значение блока будет очищено.");
    // Two of the six combinations report: a required block that is empty and a disabled block that
    // is filled. An enabled block passes either way.
    const struct
    {
        TFormBlockState state;
        bool empty;
        QStringList reported;
    } cases[] = {
        {fbsRequired, true, {required}}, {fbsRequired, false, {}}, {fbsDisabled, false, {forbidden}},
        {fbsDisabled, true, {}},         {fbsEnabled, true, {}},   {fbsEnabled, false, {}},
    };
    FakeBlock block;
    for (const auto& c : cases) {
        OrderSyntaxChecker().BeginChecking();
        // Without this the check of the previous round would run again with its own state against
        // the new value of empty.
        checks.Clear();
        block.empty = c.empty;
        checks.AddCheck(&block, c.state, QStringLiteral("Сделка"));
        checks.CheckAll(&page);
        EXPECT_EQ(Reported(), c.reported) << c.state << " " << c.empty;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            EXPECT_EQ(info.PageIndex, kNoPage);
            // A block is reported as a whole, so the line points to no control and no page.
            EXPECT_EQ(FirstControlOf(info), nullptr);
        }
    }
}

TEST_F(CheckCollectionTest, MarkingFollowsTheKindAndKeepsAReadOnlyFormReadOnly)
{
    const struct
    {
        const char* name;
        TCustomCheckType type;
        // The form's own read-only flag, handed to MarkEdits. It can make an edit read-only that
        // its check would leave open, but does not reopen one that its check closes.
        bool formReadOnly;
        bool readOnly;
        bool aqua;
        // False for the disabled kind alone: marking such a field also clears its value in the
        // dataset.
        bool keepsValue;
    } cases[] = {
        {"required", ctRequired, false, false, true, true},
        {"required, read-only form", ctRequired, true, true, true, true},
        {"enabled", ctEnabled, false, false, false, true},
        {"desired, read-only form", ctDesired, true, true, false, true},
        {"disabled", ctDisabled, false, true, false, false},
        {"read-only", ctReadOnly, false, true, false, true},
    };
    // The same edit goes through all cases, so each marking must also undo the one before. After
    // "required, read-only form", the enabled case has to make acc writable again and remove the
    // aqua.
    for (const auto& c : cases) {
        checks.Clear();
        checks.AddCheck(QStringLiteral("ACC"), QStringLiteral("Счёт"), c.type);
        // Written anew in every round, because the disabled case clears it and the read-only case
        // after it expects the value to be there.
        Set("acc", QStringLiteral("40702"));
        checks.MarkEdits(&page, c.formReadOnly);
        EXPECT_EQ(acc->ReadOnly(), c.readOnly) << c.name;
        // The required colour is kept on a read-only form too; a desired field gets none.
        EXPECT_EQ(acc->palette().color(QPalette::Base) == kAqua, c.aqua) << c.name;
        EXPECT_EQ(data.FieldByName(QStringLiteral("acc")).AsString(), c.keepsValue ? QStringLiteral("40702") : QString())
            << c.name;
        // An edit that no check names simply follows the form's flag.
        EXPECT_EQ(ser->ReadOnly(), c.formReadOnly) << c.name << ": an edit without checks";
    }
}

TEST_F(CheckCollectionTest, InnerFramesAreUnmarkedOnlyWhenAsked)
{
    checks.MarkInnerFrames = false;
    checks.MarkEdits(&page, false);
    EXPECT_FALSE(acc->ReadOnly());
    // Nothing has marked inner yet, so being read-only is the state it started with, while acc,
    // directly on the page, was opened by the same pass.
    EXPECT_TRUE(inner->ReadOnly()) << "the frame's edit keeps its state";
    checks.MarkInnerFrames = true;
    checks.MarkEdits(&page, false);
    EXPECT_FALSE(inner->ReadOnly());
}

TEST_F(CheckCollectionTest, ANumeralsFieldSwallowsEverythingButDigits)
{
    // One check holds its control and the other finds it by field name, so both ways of reaching
    // an edit must end in filtered input.
    checks.AddCheck(plain, QString(), QStringLiteral("Число"), ctOnlyNumerals);
    checks.AddCheck(QStringLiteral("code"), QStringLiteral("Код"), ctOnlyNumerals);
    checks.MarkEdits(&page, false);
    checks.MarkEdits(&page, false); // marked twice, filtered once
    // Keys are sent one by one: of "1a 2b-3" the letters, the space and the hyphen are dropped and
    // "123" remains.
    QTest::keyClicks(plain, QStringLiteral("1a 2b-3"));
    EXPECT_EQ(plain->text(), QStringLiteral("123"));
    // Backspace is no digit either, yet it must get through, or a typed number could not be
    // corrected.
    QTest::keyClick(plain, Qt::Key_Backspace);
    EXPECT_EQ(plain->text(), QStringLiteral("12"));
    // A code edit is a compound control: typing goes to its inner line edit, so that is where the
    // filter has to work.
    QTest::keyClicks(code->Edit(), QStringLiteral("7x8"));
    EXPECT_EQ(code->Edit()->text(), QStringLiteral("78"));
}

// An item that records the passes that mark it.
class RecordingItem : public TAbstractCheckItem
{
public:
    RecordingItem(QString name, QStringList& log) : m_name(std::move(name)), m_log(log) {}
    // Checking is of no interest here; the item exists for its place in the marking order.
    void DoCheck(QWidget*) override {}
    void MarkEdits(QWidget*) override { m_log << m_name; }

private:
    QString m_name;
    // A reference to the test's list, so that both items and the signal handler write into one
    // common sequence.
    QStringList& m_log;
};

TEST_F(CheckCollectionTest, AMarkingStartedWhileAValueIsClearedTakesOver)
{
    QStringList log;
    // There must be text to clear: setting an empty edit to empty again would not emit
    // textChanged, and the inner pass would not start.
    plain->setText(QStringLiteral("стереть"));
    checks.Add(std::make_unique<RecordingItem>(QStringLiteral("first"), log));
    // Placed between the two recorders, so the log shows which items were marked before the
    // clearing and which after it.
    checks.AddCheck(plain, QString(), QStringLiteral("Свободное"), ctDisabled);
    checks.Add(std::make_unique<RecordingItem>(QStringLiteral("last"), log));
    int inner = 0;
    QObject::connect(plain, &QLineEdit::textChanged, plain, [&] {
        ++inner;
        log << QStringLiteral("inner pass");
        // The field name is empty as in AddCheck, so the control identifies the item. Its own
        // marking is still on the call stack at this point, and the collection must bear losing
        // it.
        checks.DelChecks(QString(), plain); // the item being marked goes
        // The disabled item is gone by now, so this pass marks just the two recorders and clears
        // nothing, which keeps the handler from being called a second time.
        checks.MarkEdits(&page, false);
    });

    checks.MarkEdits(&page, false);
    EXPECT_EQ(inner, 1);
    // The outer pass logs "first" and clears the edit; the handler logs "inner pass", and its own
    // marking logs "first" and "last". An outer pass that carried on would add a second "last".
    EXPECT_EQ(log, (QStringList{QStringLiteral("first"), QStringLiteral("inner pass"), QStringLiteral("first"),
                                QStringLiteral("last")}))
        << "the outer pass stops where the inner one began";
    EXPECT_TRUE(plain->text().isEmpty());
    EXPECT_EQ(checks.Count(), 2);
    // Still 2 after both passes have returned, so it counts the passes begun and not the current
    // depth. A pass can thus tell that a newer one has started.
    EXPECT_EQ(checks.MarkEditLevel(), 2);
}

} // namespace
