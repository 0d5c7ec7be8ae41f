/*
 * Drives an order page against documents, descriptors and rules the tests put into the database,
 * and checks how it opens, edits, saves and validates the body. Control mostly runs through Open,
 * which fills the parameter store the page reads and then loads the document. Checks go into the
 * shared OrderSyntaxChecker, so a run starts with BeginChecking, continues with the page's
 * SyntaxCheck and is read back with Reported. The tests at the end need no document: they cover
 * declared checks, stored settings and the digit limit of a number edit.
 */
#include "OrderPagesSupport.h"

#include "core/text/MiscUtil.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/FieldColouring.h"
#include "editing/window/OrderViewList.h"

#include <QLineEdit>

namespace {

class BaseOrderViewTest : public OrderPagesTest
{
protected:
    // The page opened on the document with the parameters "ReadOnly",
    // "SetDefaultValue" and "OrderDescID".
    std::unique_ptr<TTestOrderPage> Open(int docId, int descId, bool readOnly = false, bool setDefault = true)
    {
        // The parameters must be in place before OpenBodyOrder, which decides by them whether the
        // body can be edited.
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), setDefault);
        params.SetPBNI(QStringLiteral("OrderDescID"), descId);
        auto page = std::make_unique<TTestOrderPage>();
        // The page keeps a pointer to the fixture's store, not a copy: a parameter changed after
        // opening still reaches it, and the page must not outlive the fixture.
        page->DocParamStore = &params;
        // The number returns as the "@2" at the end of the expected reports.
        page->PageIndex = 2;
        page->OpenBodyOrder(docId);
        return page;
    }

    // Sets the body's field through the page and checks it in a new run.
    QStringList CheckWith(TTestOrderPage& page, const QString& regN)
    {
        page.tblOrder().FieldByName(QStringLiteral("reg_n")).SetAsString(regN);
        // Starts a new run, so Reported gives only what this check finds.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(page.DocID);
        return Reported();
    }

    TParamStore params;
};

TEST_F(BaseOrderViewTest, ANewBodyGetsOneRowWithItsDocumentIdOnlyWhenEditable)
{
    const int desc = AddDescriptor(QStringLiteral("T3TEST"));
    for (const bool readOnly : {false, true}) {
        // AddDocument creates the document without a row in its body table, unlike AddOrder. That
        // is why the read-only page finds 0 records and the editable one has to add its own.
        const int docId = AddDocument(QStringLiteral("ORDER"));
        std::unique_ptr<TTestOrderPage> page = Open(docId, desc, readOnly);
        const TKVBBatchQuery& body = page->tblOrder();
        EXPECT_EQ(page->TabName, QStringLiteral("Поручение"));
        EXPECT_EQ(body.LockType(), readOnly ? ltReadOnly : ltBatchOptimistic) << readOnly;
        EXPECT_EQ(body.RecordCount(), readOnly ? 0 : 1) << readOnly;
        EXPECT_EQ(page->CanEditBody(), !readOnly) << readOnly;
        if (!readOnly) {
            EXPECT_EQ(body.FieldByName(QStringLiteral("DOC_ID")).AsInteger(), docId);
        }
        // The row the page adds by itself is not a change by the user, so closing straight away
        // has nothing to ask about.
        EXPECT_FALSE(page->Modified);
    }
}

TEST_F(BaseOrderViewTest, AControlNamingABodyFieldWithoutADataSetShowsTheBody)
{
    const int desc = AddDescriptor(QStringLiteral("T3TEST"));
    const int docId = AddOrder(desc);
    Exec(QStringLiteral("update orders set contrag_c = 'DEP01' where doc_id = %1").arg(docId));
    params.SetPBNB(QStringLiteral("ReadOnly"), true);
    TOtherTestOrderPage page;
    page.DocParamStore = &params;
    auto* unbound = new TkvbDBEdit(page.RzPanel1());
    // The control knows its field but has no data source; it is placed on the page before opening,
    // since opening is what connects it to the body.
    unbound->SetDataSource(nullptr, QStringLiteral("contrag_c"));

    page.OpenBodyOrder(docId);
    EXPECT_EQ(unbound->text(), QStringLiteral("DEP01"));
}

// The state depends on the calls alone; no document is opened here.
TEST_F(BaseOrderViewTest, TheStateFollowsThePage)
{
    TOtherTestOrderPage page;
    EXPECT_EQ(page.State(), ovsOpening);
    page.Showing();
    EXPECT_EQ(page.State(), ovsPresent);
    page.CloseData();
    EXPECT_EQ(page.State(), ovsClosing);
}

TEST_F(BaseOrderViewTest, TheBodyIsWrittenOrItsChangesDropped)
{
    const int desc = AddDescriptor(QStringLiteral("T3TEST"));
    const int docId = AddOrder(desc);
    std::unique_ptr<TTestOrderPage> page = Open(docId, desc);
    EXPECT_FALSE(page->IsModified());

    page->tblOrder().FieldByName(QStringLiteral("description")).SetAsString(QStringLiteral("отменено"));
    EXPECT_TRUE(page->IsModified());
    // A posted change still waits to be written: closing must still ask.
    page->tblOrder().Post();
    EXPECT_TRUE(page->IsModified());
    // Takes back the posted change as well, not just an edit in progress.
    page->CancelEdit();
    EXPECT_FALSE(page->IsModified());

    // The cancel ended the earlier edit, so editing is begun anew before a field is set.
    page->BeginEditBody();
    page->tblOrder().FieldByName(QStringLiteral("description")).SetAsString(QStringLiteral("сохранено"));
    page->UpdateEdit();
    EXPECT_FALSE(page->IsModified());
    // Read from the table with a separate query, which proves the value was written and not merely
    // kept in the page.
    EXPECT_EQ(Scalar(QStringLiteral("select description from orders where doc_id = %1").arg(docId)).toString(),
              QStringLiteral("сохранено"));
}

TEST_F(BaseOrderViewTest, ARequiredRuleReportsOnlyOnAControlPaintedRequired)
{
    const int desc = AddDescriptor(QStringLiteral("T3TEST"));
    // Both rules are of the same kind, "Y" for required, so the colour of the control is all that
    // separates the two fields.
    AddRule(desc, QStringLiteral("1"), QStringLiteral("reg_n"), QStringLiteral("Y"), 0, QStringLiteral("Номер"));
    AddRule(desc, QStringLiteral("1"), QStringLiteral("description"), QStringLiteral("Y"), 0, QStringLiteral("Описание"));
    std::unique_ptr<TTestOrderPage> page = Open(AddOrder(desc), desc);
    // Opening paints both; the page's own marking took the colour of one away.
    SetRequiredColor(page->description, false);

    OrderSyntaxChecker().BeginChecking();
    // The return value is the severity found: an empty required field is an error, not a warning.
    EXPECT_EQ(page->SyntaxCheck(page->DocID), etError);
    EXPECT_EQ(Reported(), QStringList{QStringLiteral("[Ошибка] Обязательное поле \"Номер\" должно быть заполнено @2")});

    // A required check of the page's own reports the field instead of the rule.
    page->AddRequiredCheck(QStringLiteral("reg_n"), QStringLiteral("Номер"));
    OrderSyntaxChecker().BeginChecking();
    page->SyntaxCheck(page->DocID);
    // One entry, not two: the rule and the page's own check do not both report reg_n.
    EXPECT_EQ(Reported().size(), 1);
}

// The required fields of a variant come from the descriptor of the
// document's own table: transit documents keep theirs in tranzit_docs.
TEST_F(BaseOrderViewTest, TheVariantsRequiredFieldsAreDeclaredAndPainted)
{
    const int orderDesc = AddDescriptor(QStringLiteral("T3TEST"));
    const int tranzitDesc = AddDescriptor(QStringLiteral("T3TRANZIT"));
    // Both descriptors get identical rules, so the two rounds differ only in the table the
    // descriptor is looked up through.
    for (const int desc : {orderDesc, tranzitDesc}) {
        AddRule(desc, QStringLiteral("3"), QStringLiteral("reg_n"), QStringLiteral("Y"), 0, QStringLiteral("Номер"));
        AddRule(desc, QStringLiteral("3"), QStringLiteral("description"), QStringLiteral("N"), 0, QStringLiteral("Описание"));
    }
    const int order = AddOrder(orderDesc);
    const int tranzit = AddDocument(QStringLiteral("TRANZIT"));
    // The row links the document to its descriptor; without order_desc_id there would be no way
    // from the document to the rules.
    Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, order_desc_id, encrypted, delivery_timed_out, "
                        "store_in_kvb) values (%1, 'Y', %2, 'N', 'N', 'N')")
             .arg(tranzit)
             .arg(tranzitDesc));
    const struct
    {
        const char* docType;
        int docId;
    } cases[] = {{"ORDER", order}, {"TRANZIT", tranzit}};
    for (const auto& c : cases) {
        params.SetPBNS(QStringLiteral("DocType"), QString::fromLatin1(c.docType));
        TTestOrderPage page;
        page.DocParamStore = &params;
        // The id is set by hand and the body is never opened: the variant's checks need just the
        // document's id and type.
        page.DocID = c.docId;
        page.ApplyVariantChecks(QStringLiteral("3"));
        EXPECT_EQ(page.Variant(), QStringLiteral("3"));
        // The rule with "Y" declares a required check, the one with "N" does not, and the colours
        // below follow the same split.
        EXPECT_TRUE(page.Checks().CheckIsDefine(QStringLiteral("reg_n"), ctRequired)) << c.docType;
        EXPECT_FALSE(page.Checks().CheckIsDefine(QStringLiteral("description"), ctRequired)) << c.docType;
        EXPECT_EQ(page.regN->palette().color(QPalette::Base), RequiredFieldColour()) << c.docType;
        EXPECT_NE(page.description->palette().color(QPalette::Base), RequiredFieldColour()) << c.docType;
    }
}

TEST_F(BaseOrderViewTest, LengthAndCharacterRulesOfTheDescriptor)
{
    // The set the "R" check accepts, in the order the message lists it.
    const QString allowed =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()+:?");
    // A length of 12 warns on the 11 characters of "12345678901", accepts "123456789012" and
    // passes an empty value, so an unfilled field is not reported for its length. A length of 0
    // puts no limit. The "R" check is stricter, giving an error: the Cyrillic Б and the space are
    // both outside the set.
    const struct
    {
        int length;
        const char* checkType;
        QString text;
        QStringList reported;
    } cases[] = {
        {12, "", QStringLiteral("12345678901"),
         {QStringLiteral("[Предупреждение] В поле \"Номер\" должно быть значение длиной 12 символов @2")}},
        {12, "", QStringLiteral("123456789012"), {}},
        {12, "", QString(), {}},
        {0, "R", QStringLiteral("AB-12(3)+:?.,z"), {}},
        {0, "R", QStringLiteral("AБ1"),
         {QStringLiteral("[Ошибка] В поле \"Номер\" могут содержаться только следующие символы:") + allowed
          + QStringLiteral(" @2")}},
        {0, "R", QStringLiteral("A 1"),
         {QStringLiteral("[Ошибка] В поле \"Номер\" могут содержаться только следующие символы:") + allowed
          + QStringLiteral(" @2")}},
    };
    for (const auto& c : cases) {
        // A new descriptor for each row keeps the rules of earlier rows from applying to this one.
        const int desc = AddDescriptor(QStringLiteral("T3TEST"));
        AddRule(desc, QStringLiteral("1"), QStringLiteral("reg_n"), QStringLiteral("N"), c.length,
                QStringLiteral("Номер"), QString::fromLatin1(c.checkType));
        std::unique_ptr<TTestOrderPage> page = Open(AddOrder(desc), desc);
        EXPECT_EQ(CheckWith(*page, c.text), c.reported) << c.length << c.checkType << " " << c.text.toStdString();
    }
}

// A page whose variant has no rules does not keep the rules of another
// variant of the same document from being checked; a new run asks again.
TEST_F(BaseOrderViewTest, EveryVariantGetsItsRulesChecked)
{
    const int desc = AddDescriptor(QStringLiteral("T3TEST"));
    AddRule(desc, QStringLiteral("2"), QStringLiteral("reg_n"), QStringLiteral("N"), 12, QStringLiteral("Номер"));
    const int docId = AddOrder(desc);
    // Opened without choosing a variant, this page goes by the rules of variant "1", as the second
    // half shows.
    std::unique_ptr<TTestOrderPage> first = Open(docId, desc);
    std::unique_ptr<TTestOrderPage> second = Open(docId, desc);
    second->ApplyVariantChecks(QStringLiteral("2"));
    const QString warning = QStringLiteral("[Предупреждение] В поле \"Номер\" должно быть значение длиной 12 символов @2");
    first->tblOrder().FieldByName(QStringLiteral("reg_n")).SetAsString(QStringLiteral("123"));
    second->tblOrder().FieldByName(QStringLiteral("reg_n")).SetAsString(QStringLiteral("123"));

    OrderSyntaxChecker().BeginChecking();
    // The page without rules goes first on purpose: if its empty result were remembered for the
    // whole document, the 12-character rule of the second page would go unreported.
    first->SyntaxCheck(docId);
    second->SyntaxCheck(docId);
    EXPECT_EQ(Reported(), QStringList{warning});

    // Added after the first run. The next BeginChecking makes the page look for rules again, so
    // "123" is now measured against 11.
    AddRule(desc, QStringLiteral("1"), QStringLiteral("reg_n"), QStringLiteral("N"), 11, QStringLiteral("Номер"));
    OrderSyntaxChecker().BeginChecking();
    first->SyntaxCheck(docId);
    EXPECT_EQ(Reported(),
              QStringList{QStringLiteral("[Предупреждение] В поле \"Номер\" должно быть значение длиной 11 символов @2")});
}

TEST_F(BaseOrderViewTest, ADefaultIsNeededOnlyForAnEmptyFieldOfABodyBeingEdited)
{
    const int desc = AddDescriptor(QStringLiteral("T3TEST"));
    // The first row meets all conditions, and each later row breaks one of them, so a failure
    // names the condition that was ignored.
    const struct
    {
        const char* name;
        bool browsing;
        const char* value;
        bool readOnlyAfterwards;
        bool setDefault;
        bool needed;
    } cases[] = {
        {"all met", false, "", false, true, true},
        {"browsing", true, "", false, true, false},
        {"filled", false, "X1", false, true, false},
        {"read-only document", false, "", true, true, false},
        {"checked without the user", false, "", false, false, false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TTestOrderPage> page = Open(AddDocument(QStringLiteral("ORDER")), desc, false, c.setDefault);
        if (*c.value)
            page->tblOrder().FieldByName(QStringLiteral("reg_n")).SetAsString(QString::fromLatin1(c.value));
        // Posting ends the edit and leaves the body merely browsed.
        if (c.browsing)
            page->tblOrder().Post();
        // Switched only after opening: a page opened read-only would have no row at all, and the
        // case would not test the parameter itself.
        if (c.readOnlyAfterwards)
            params.SetPBNB(QStringLiteral("ReadOnly"), true);
        EXPECT_EQ(page->NeedDefaultValue(QStringLiteral("reg_n")), c.needed) << c.name;
        page->SetFieldDefault(QStringLiteral("reg_n"), QStringLiteral("DEF"));
        // SetFieldDefault has to obey the same conditions as NeedDefaultValue: the default appears
        // where it was needed and nowhere else, so "X1" stays.
        EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("reg_n")).AsString() == QLatin1String("DEF"), c.needed)
            << c.name;
    }
}

// A frame embedded in a page with checks of its own.
class TCheckedFrame : public QWidget, public ISetChecksInterface
{
public:
    using QWidget::QWidget;
    void UpdateChecks(const QStringList&) override {}
    TCustomCheckItem* AddCheck(const QString&, const QString&, TCustomCheckType, const QString&,
                               const QString&) override
    {
        // The frame keeps no checks, so there is no item to return; only MarkEdits matters to the
        // test.
        return nullptr;
    }
    void SetChecksForFields(const QStringList&) override {}
    void DeleteChecksOfFields(const QStringList&) override {}
    // Counts the calls, to show that marking the page passes on to the frame, and just once.
    void MarkEdits() override { ++marked; }
    void RegisterCheckProc(const TCalcChecksProc&) override {}

    int marked = 0;
};

// A page that keeps a setting of its own.
class TSettingsPage : public TOtherTestOrderPage
{
public:
    // Opts in to saving; the plain page below, which does not override this, writes nothing.
    bool StoresFrameSettings() const override { return true; }
    void DoSaveFrameSettings(TParamStore& store, const QString& keyPrefix) override
    {
        // The prefix arrives with its dot, "frmBody.", so the key becomes "frmBody.Width".
        store.SetPBNS(keyPrefix + QStringLiteral("Width"), QStringLiteral("120"));
    }
    void DoReadFrameSettings(TParamStore& store, const QString& keyPrefix) override
    {
        width = store.GetPBNS(keyPrefix + QStringLiteral("Width"));
    }
    QString width;
};

TEST(BaseOrderViewChecks, DeclaredChecksAreKeptOnceAndMarkedWithTheEmbeddedFrames)
{
    TOtherTestOrderPage page;
    // The panel given as parent owns the edit and deletes it; the same holds for the frame below.
    auto* edit = new TkvbDBEdit(page.RzPanel1());
    edit->SetDataSource(&page.tblOrder(), QStringLiteral("reg_n"));
    auto* frame = new TCheckedFrame(page.RzPanel1());

    TCustomCheckItem* required = page.AddRequiredCheck(QStringLiteral("reg_n"), QStringLiteral("Номер"));
    // Field names are compared without regard to case, and a second required check returns the
    // first item with its caption unchanged.
    EXPECT_EQ(page.AddRequiredCheck(QStringLiteral("REG_N"), QStringLiteral("Другой")), required);
    EXPECT_EQ(required->Caption, QStringLiteral("Номер"));
    TCustomCheckItem* length = page.AddLengthCheck(QStringLiteral("reg_n"), QStringLiteral("Номер"), 12);
    // A repeated length check also returns the existing item but updates it: 12 becomes 20 and the
    // caption is replaced.
    EXPECT_EQ(page.AddLengthCheck(QStringLiteral("reg_n"), QStringLiteral("Рег. номер"), 20), length);
    EXPECT_EQ(length->Length, 20);
    EXPECT_EQ(length->Caption, QStringLiteral("Рег. номер"));
    // One required and one length check: a field can hold one of each type.
    EXPECT_EQ(page.Checks().Count(), 2);

    page.MarkEdits();
    EXPECT_EQ(edit->palette().color(QPalette::Base), RequiredFieldColour());
    // Declaring the checks did not mark the frame; the single call comes from MarkEdits.
    EXPECT_EQ(frame->marked, 1);

    page.DeleteChecksOfFields({QStringLiteral("reg_n")});
    EXPECT_EQ(page.Checks().Count(), 0);
    // An empty field name is refused with an exception instead of being skipped.
    EXPECT_THROW(page.DeleteChecksOfFields({QString()}), ECalcChecksException);
}

TEST(BaseOrderViewChecks, APageKeepsItsSettingsUnderItsOwnName)
{
    TParamStore store;
    TSettingsPage page;
    page.setObjectName(QStringLiteral("frmBody"));
    page.SaveFrameSettings(store);
    // The object name is the namespace of the page's keys, so it has to be set before saving, and
    // must be the same when reading back.
    EXPECT_EQ(store.Names(), QStringList{QStringLiteral("frmBody.Width")});
    page.ReadFrameSettings(store);
    EXPECT_EQ(page.width, QStringLiteral("120"));

    TOtherTestOrderPage plain;
    plain.setObjectName(QStringLiteral("frmPlain"));
    plain.SaveFrameSettings(store);
    // Still the one entry of the first page.
    EXPECT_EQ(store.Count(), 1);
}

TEST(LimitNumberEditDigits, ATooLongPartIsUndoneAndTheUndoHistoryCleared)
{
    // Taken from the program instead of written as a dot or comma, so the cases hold under either
    // setting.
    const QString sep(DecimalSeparator());
    // With at most 3 digits before the separator and 2 after it, "123" plus "4" is undone to
    // "123", while "12" plus "3" just fits. Behind the separator, "34" plus "5" is undone and "3"
    // plus "4" stays.
    const struct
    {
        QString before;
        QString typed;
        QString after;
    } cases[] = {
        {QStringLiteral("123"), QStringLiteral("4"), QStringLiteral("123")},
        {QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("123")},
        {QStringLiteral("12") + sep + QStringLiteral("34"), QStringLiteral("5"), QStringLiteral("12") + sep + QStringLiteral("34")},
        {QStringLiteral("12") + sep + QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("12") + sep + QStringLiteral("34")},
    };
    for (const auto& c : cases) {
        QLineEdit edit;
        edit.setText(c.before);
        edit.setCursorPosition(c.before.size());
        // setText clears the undo history, while insert adds a step to it; so the typed digit is
        // the one thing the function can undo.
        edit.insert(c.typed);
        LimitNumberEditDigits(&edit, 3, 2);
        EXPECT_EQ(edit.text(), c.after) << (c.before + QLatin1Char('+') + c.typed).toStdString();
        EXPECT_EQ(edit.cursorPosition(), c.after.size()) << (c.before + QLatin1Char('+') + c.typed).toStdString();
        // The history is empty after accepted input too, so a later undo cannot reach back past
        // the last check.
        EXPECT_FALSE(edit.isUndoAvailable()) << (c.before + QLatin1Char('+') + c.typed).toStdString();
    }
}

} // namespace
