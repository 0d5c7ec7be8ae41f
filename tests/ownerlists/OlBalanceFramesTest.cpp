// A shareholder's balances, encumbered parts and parts in delivery over an
// owner list made by the test, offscreen: the balances' check and quantity
// dialog, the blocked-row dialog of both format generations, and the choice
// of the debit order of a part in delivery.
#include "OwnerListModelSupport.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBClientDataSet.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/CodeEdit.h"
#include "editing/ports/OpenDocParams.h"
#include "ownerlists/editor/BlockTypeListFrame.h"
#include "ownerlists/editor/OlAllSecBalances.h"
#include "ownerlists/editor/OlBlocked.h"
#include "ownerlists/editor/OlBlockedItem.h"
#include "ownerlists/editor/OlFrozen.h"
#include "ownerlists/editor/OlFrozenItem.h"
#include "ownerlists/editor/OlSecBalances.h"

#include <QApplication>
#include <QHeaderView>
#include <QDir>

namespace {

// The order open in the edit window, in a format.
class TOpenBalanceDocument final : public IOpenDocParams
{
public:
    // The store is filled before the object installs itself, so whoever asks for the open
    // document's parameters finds the version already set. SetOpenDocParams hands back the pointer
    // it replaces, which is kept for the destructor. An instance must therefore exist before the
    // frames whose format it decides are created.
    explicit TOpenBalanceDocument(const QString& version)
    {
        m_params.SetPBNS(QStringLiteral("DocType"), QStringLiteral("ORDER"));
        m_params.SetPBNS(QStringLiteral("Version"), version);
        m_previous = SetOpenDocParams(this);
    }
    // Putting the former pointer back lets instances nest: when one for FRD_11_01 is made while
    // one for FCDR_12_02 lives, its end makes FCDR_12_02 current again. This needs destruction in
    // reverse order of creation, which local variables give.
    ~TOpenBalanceDocument() override { SetOpenDocParams(m_previous); }
    // A copy would carry the same former pointer and would put it back at its own end, while the
    // original was still meant to be current.
    TOpenBalanceDocument(const TOpenBalanceDocument&) = delete;
    TOpenBalanceDocument& operator=(const TOpenBalanceDocument&) = delete;
    TParamStore* GetOpenDocParamStore() override { return &m_params; }

private:
    // Handed out by address, so the pointer is good no longer than this object lives.
    TParamStore m_params;
    IOpenDocParams* m_previous = nullptr;
};

// Each test adds its rows to the database, sets m_docId and then calls Open(). Later SQL changes
// are made before Open() too, so that the document is opened over the finished rows.
class OlBalanceFrames : public OwnerListModelTest
{
protected:
    void TearDown() override
    {
        // The current order is a plain pointer to what m_order owns, so it is cleared before the
        // object is destroyed; in the reverse order it would dangle for a moment. The base fixture
        // is torn down last, after the document that was opened over its data is gone.
        SetCurrentDBOrder62(nullptr);
        m_order.reset();
        OwnerListModelTest::TearDown();
    }

    // The document opened for the depo account and standing on the first
    // shareholder's first balance and its rows.
    TDBOrder62& Open()
    {
        m_order = std::make_unique<TDBOrder62>(m_docId, QStringLiteral("ACC1"));
        // Frames and dialogs can reach the document through this current pointer as well as
        // through a data set given to them, so it is set before a test creates them.
        SetCurrentDBOrder62(m_order.get());
        // Parents are positioned before their children: list, shareholder, balance, then the
        // blocked and frozen rows of the balance, and last the encumbrance kinds, which hang on a
        // blocked row by ol_blocked_id.
        for (int set : {int(o62RegisterList), int(o62Shareholders), int(o62SecBalances), int(o62Blocked),
                        int(o62Frozen), int(o62BlockType)})
            m_order->tbl(set).First();
        return *m_order;
    }

    // Returns the error lines joined by line breaks, so a test can look for a text with contains()
    // and print the whole lot on failure; the verdict comes back through the pointer.
    static QString Check(TFrameBaseTypeF& frame, bool* passed)
    {
        // The checker is shared between runs, so a new check is begun before each one and its
        // lines are read straight after it.
        OrderSyntaxChecker().BeginChecking();
        *passed = frame.SyntaxCheck();
        return OrderSyntaxChecker().ErrorLines().join(QLatin1Char('\n'));
    }

    // The same sequence as Check, for the item dialogs, which have a different base class from the
    // list frames.
    static QString CheckDialog(TfrmDirectoryItemBase& dialog, bool* passed)
    {
        OrderSyntaxChecker().BeginChecking();
        *passed = dialog.SyntaxCheck();
        return OrderSyntaxChecker().ErrorLines().join(QLatin1Char('\n'));
    }

    // The folder must exist already: saving a pixmap does not create it, and the tests expect the
    // save to succeed.
    static QString Picture(const QString& name)
    {
        return qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath()) + QLatin1Char('/') + name;
    }

    // Set by the test before Open(), which reads it to build the document.
    int m_docId = 0;
    THolderTree m_tree;
    // Owns the document that the current order points to; the two are set together in Open() and
    // dropped together.
    std::unique_ptr<TDBOrder62> m_order;
};

// One positive balance is enough: "0" beside "5" passes. A single zero fails, and so does a
// shareholder left with no balance, with the same message.
TEST_F(OlBalanceFrames, AShareholderNeedsOneBalanceAboveZero)
{
    const QString zeroText = QStringLiteral("У регистрируемого владельца указан нулевой остаток ценных бумаг");
    const struct
    {
        QStringList quantities; // of the balances; none: the one balance deleted
        bool passes;
    } cases[] = {
        {{QStringLiteral("0"), QStringLiteral("5")}, true},
        {{QStringLiteral("0")}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantities.join(u',').toStdString());
        // Each case gets a document of its own, so balances of the case before do not count in
        // this one.
        m_docId = AddDocument(QStringLiteral("ORDER"));
        m_tree = AddHolderTree(m_docId, QStringLiteral("ACC1"));
        // The holder tree brings one balance already, so the loop starts at 1: two quantities add
        // one balance, while one quantity or none adds nothing.
        for (int i = 1; i < c.quantities.size(); ++i)
            AddBalance(m_tree.holder);
        TDBOrder62& doc = Open();
        TDataSet& balances = doc.tblSecBalances();
        if (c.quantities.isEmpty()) {
            // The cursor goes back to the first row before each deletion, so the loop does not
            // depend on where Delete leaves it.
            while (!balances.IsEmpty()) {
                balances.First();
                balances.Delete();
            }
        }
        // Hands the quantities out in row order. When the balances were deleted the loop body does
        // not run, so at() is not called on the empty list.
        int i = 0;
        for (balances.First(); !balances.Eof(); balances.Next()) {
            balances.Edit();
            balances.FieldByName(QStringLiteral("total_quantity")).SetAsString(c.quantities.at(i++));
            balances.Post();
        }
        TfrmOlSecBalances frame;
        frame.SetDataSet(&balances);
        bool passed = false;
        const QString lines = Check(frame, &passed);
        EXPECT_EQ(passed, c.passes) << lines.toStdString();
        // The message has to appear exactly when the check fails, which ties the refusal to this
        // rule and not to some other error.
        EXPECT_EQ(lines.contains(zeroText), !c.passes) << lines.toStdString();
        // Done at the end of each pass as in TearDown, so the next Open() does not replace a
        // document that is still the current one.
        SetCurrentDBOrder62(nullptr);
        m_order.reset();
    }
}

// RunQuantityDialog is a replaceable function that stands for the modal dialog: its result means
// accepted or cancelled. Both outcomes write the same "7", so the return value alone decides
// whether the quantity stays.
TEST_F(OlBalanceFrames, CancellingTheQuantityDialogPutsTheOldQuantityBack)
{
    m_docId = AddDocument(QStringLiteral("ORDER"));
    m_tree = AddHolderTree(m_docId, QStringLiteral("ACC1"));
    TDBOrder62& doc = Open();
    TDataSet& balances = doc.tblSecBalances();
    const QString old = balances.FieldByName(QStringLiteral("total_quantity")).AsString();
    TfrmOlSecBalances frame;
    frame.SetDataSet(&balances);
    QString caption;
    // The field is written without a call to Edit, relying on EditItem to have put the row into
    // edit state before it runs the dialog.
    frame.RunQuantityDialog = [&](TfrmDirectoryItemBase& dialog) {
        caption = dialog.windowTitle();
        balances.FieldByName(QStringLiteral("total_quantity")).SetAsString(QStringLiteral("7"));
        return false;
    };
    EXPECT_FALSE(frame.EditItem());
    EXPECT_EQ(caption, QStringLiteral("Количество ценных бумаг"));
    EXPECT_EQ(balances.FieldByName(QStringLiteral("total_quantity")).AsString(), old);
    // Restoring the value is not enough: the row must also have left edit state, and the frame
    // must not count as modified.
    EXPECT_EQ(balances.State(), dsBrowse);
    EXPECT_FALSE(frame.Modified());

    // Run on the same frame after the cancelled attempt, so it also shows that cancelling leaves
    // the row ready for another edit.
    frame.RunQuantityDialog = [&](TfrmDirectoryItemBase&) {
        balances.FieldByName(QStringLiteral("total_quantity")).SetAsString(QStringLiteral("7"));
        return true;
    };
    EXPECT_TRUE(frame.EditItem());
    EXPECT_EQ(balances.FieldByName(QStringLiteral("total_quantity")).AsString(), QStringLiteral("7"));
    EXPECT_TRUE(frame.Modified());
}

// The balances of a client dialog are bound through the frame of all three
// lists: "edit" there changes the quantity, keyed as the lists below it are.
TEST_F(OlBalanceFrames, TheBalancesOfADocumentAreEditedThroughTheirButton)
{
    m_docId = AddDocument(QStringLiteral("ORDER"));
    m_tree = AddHolderTree(m_docId, QStringLiteral("ACC1"));
    TDBOrder62& doc = Open();
    TframeOlAllSecBalancesF frame;
    frame.SetDBOrder62(doc);
    frame.SetViewOnly(false);
    // The function is replaced on the nested balance frame, because its own button handler opens
    // the dialog, not the outer frame.
    frame.frmOlSecBalances->RunQuantityDialog = [&](TfrmDirectoryItemBase&) {
        doc.tblSecBalances().FieldByName(QStringLiteral("total_quantity")).SetAsString(QStringLiteral("25"));
        return true;
    };
    frame.frmOlSecBalances->bt_EditClick();
    // Compared as a number, so the way the quantity is formatted as text does not matter.
    EXPECT_EQ(doc.tblSecBalances().FieldByName(QStringLiteral("total_quantity")).AsFloat(), 25.0);
    EXPECT_TRUE(frame.frmOlSecBalances->Modified());
}

// The flag is looked up by the balance id passed in, not by the row the document stands on. Open()
// stands on the first balance, yet the question about the other one must be answered from that
// one's rows.
TEST_F(OlBalanceFrames, ABlockedRowOfAnotherBalanceIsNotThisOnes)
{
    m_docId = AddDocument(QStringLiteral("ORDER"));
    m_tree = AddHolderTree(m_docId, QStringLiteral("ACC1"));
    const int other = AddBalance(m_tree.holder);
    // Removes the part in delivery of the second balance, so that a "Да" for it could come only
    // from a row of another balance.
    Exec(QStringLiteral("delete from ol_blocked where ol_sec_balance_id = %1 and blocked_category = 'FRZ'").arg(other));
    TDBOrder62& doc = Open();
    EXPECT_EQ(TfrmOlSecBalances::BalanceFlag(doc, o62Blocked, QString::number(m_tree.balance)), QStringLiteral("Да"));
    EXPECT_EQ(TfrmOlSecBalances::BalanceFlag(doc, o62Frozen, QString::number(other)), QStringLiteral("Нет"));
    // An id without rows gives "Нет", but an empty id gives an empty text: no balance is a
    // different answer from a balance with nothing blocked.
    EXPECT_EQ(TfrmOlSecBalances::BalanceFlag(doc, o62Blocked, QStringLiteral("999999")), QStringLiteral("Нет"));
    EXPECT_EQ(TfrmOlSecBalances::BalanceFlag(doc, o62Blocked, QString()), QString());
}

TEST_F(OlBalanceFrames, TheEarlierFormatEditsOneKindInPlaceAndRequiresIt)
{
    TOpenBalanceDocument open(QStringLiteral("FRD_11_01"));
    m_docId = AddDocument(QStringLiteral("ORDER"));
    m_tree = AddHolderTree(m_docId, QStringLiteral("ACC1"));
    // With the kinds removed, the blocked row has no encumbrance row to show, and the dialog has
    // to start one itself. The assertion below stops the test if a kind is still there.
    Exec(QStringLiteral("delete from pg_ident_docs; delete from pg_emails; delete from phones where person_type = 'PL'; "
                        "delete from ol_block_type"));
    TDBOrder62& doc = Open();
    TDataSet& blocked = doc.tbl(o62Blocked);
    ASSERT_TRUE(doc.tbl(o62BlockType).IsEmpty());
    // The row is put into edit state before the dialog is bound to it, and the test cancels it at
    // the end because no dialog is really accepted.
    blocked.Edit();
    TfrmOlBlockedItem item;
    item.SetDataSet(&blocked);
    EXPECT_TRUE(item.KindInPlace());
    // isVisibleTo tells whether a panel would be seen if the dialog were shown, so the test need
    // not show it.
    EXPECT_FALSE(item.BlockTypeListPanel->isVisibleTo(&item));
    EXPECT_TRUE(item.BlockTypePanel->isVisibleTo(&item));
    // Its one encumbrance row exists from the start.
    TDataSet& kinds = doc.tbl(o62BlockType);
    // Binding the dialog has begun an insert that already carries the key of its blocked row and a
    // fresh id of its own, though it is not posted yet.
    EXPECT_EQ(kinds.State(), dsInsert);
    EXPECT_EQ(kinds.FieldByName(QStringLiteral("ol_blocked_id")).AsInteger(), m_tree.blocked);
    EXPECT_GT(kinds.FieldByName(QStringLiteral("ol_block_type_id")).AsInteger(), 0);
    bool passed = true;
    // The kind of the new row is still unfilled, so the check must fail and name that field.
    const QString lines = CheckDialog(item, &passed);
    EXPECT_FALSE(passed);
    EXPECT_TRUE(lines.contains(QStringLiteral("Вид обременения"))) << lines.toStdString();
    // The child insert is given up before its parent's edit.
    kinds.Cancel();
    blocked.Cancel();
}

// Here the kinds have a list of their own inside the dialog, so the in-place panel is hidden and
// the blocked list has no kind column. The version seen by the nested list shows that the dialog
// passed the format on.
TEST_F(OlBalanceFrames, TheLaterFormatListsTheEncumbrancesAndTheListHidesTheKind)
{
    TOpenBalanceDocument open(QStringLiteral("FCDR_12_02"));
    m_docId = AddDocument(QStringLiteral("ORDER"));
    m_tree = AddHolderTree(m_docId, QStringLiteral("ACC1"));
    TDBOrder62& doc = Open();
    TfrmOlBlocked list;
    list.SetDataSet(&doc.tbl(o62Blocked));
    EXPECT_FALSE(list.KindColumnShown());
    // The kind is found from the blocked row's id alone; PLDG is the one the holder tree gives it.
    EXPECT_EQ(TfrmOlBlocked::BlockTypeOfBlocked(doc, m_tree.blocked), QStringLiteral("PLDG"));
    doc.tbl(o62Blocked).Edit();
    TfrmOlBlockedItem item;
    item.SetDataSet(&doc.tbl(o62Blocked));
    EXPECT_FALSE(item.KindInPlace());
    EXPECT_TRUE(item.BlockTypeListPanel->isVisibleTo(&item));
    EXPECT_FALSE(item.BlockTypePanel->isVisibleTo(&item));
    EXPECT_EQ(item.BlockTypeList->DocVersion(), QStringLiteral("FCDR_12_02"));
    // The setting has to reach the nested list, whose dictionary choice is read back on the next
    // line.
    item.SetForOrder62(true);
    EXPECT_FALSE(item.BlockTypeList->UsePartadBlockDictionaries());
    item.show();
    // Lets the pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(item.grab().save(Picture(QStringLiteral("ol-blocked-item.png"))));
    doc.tbl(o62Blocked).Cancel();

    // Takes over from the later format for the rest of the test. A newly made list over the same
    // rows now shows the kind column, so the difference comes from the open document's version and
    // not from the data.
    TOpenBalanceDocument earlier(QStringLiteral("FRD_11_01"));
    TfrmOlBlocked old;
    old.SetDataSet(&doc.tbl(o62Blocked));
    EXPECT_TRUE(old.KindColumnShown());
}

// Adds to the document what the choice of a debit order needs: a corporate action with three
// orders, R1 to R3, and two shareholders whose parts in delivery can be tied to them by
// order_reg_num.
class OlFrozenOrders : public OlBalanceFrames
{
protected:
    // A corporate action with the debit orders of account ACC1 and security
    // SEC1, and the document's shareholders under it.
    void SetUp() override
    {
        OlBalanceFrames::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it is
        // asked for here before more rows are inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_corp = AddCorpAction(QStringLiteral("CA1"));
        // Each id is the highest one plus one, or 1 in an empty table. The number fills %1 first,
        // then the three texts fill %2 to %4 in a single step.
        for (const auto& [regNo, own, quantity] :
             {std::tuple{"R1", "OUT-1", "10"}, std::tuple{"R2", "OUT-2", "2.5"}, std::tuple{"R3", "OUT-3", "1"}})
            Exec(QStringLiteral("insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, depo_acc_c, "
                                "security_c, rest, reg_no, contr_d_id, create_dat) values ((select coalesce(max("
                                "ol_carest_id), 0) + 1 from ol_corp_action_rests), %1, '2', 'ACC1', 'SEC1', '%2', "
                                "'%3', '%4', '2026-03-01')")
                     .arg(m_corp)
                     .arg(QLatin1String(quantity), QLatin1String(regNo), QLatin1String(own)));
        m_docId = AddDocument(QStringLiteral("ORDER"));
        m_tree = AddHolderTree(m_docId, QStringLiteral("ACC1"));
        m_second = AddHolderTree(m_docId, QStringLiteral("ACC1"), QStringLiteral("SH2"));
    }

    void OpenWithCorpAction()
    {
        // The corporate action is set on the opened document, so Open() comes first; the tests
        // call this after their SQL updates.
        Open().SetCorpActionId(m_corp);
    }

    int m_corp = 0;
    THolderTree m_second;
};

// The first check finds R1 on the frozen rows of both shareholders and reports the security and
// the order. The second gives the current row R9, which is not among the action's orders.
TEST_F(OlFrozenOrders, OneOrderForTwoShareholdersIsReportedOnEachAndAnUnknownOneByItsText)
{
    Exec(QStringLiteral("update ol_blocked set order_reg_num = 'R1' where blocked_category = 'FRZ' and "
                        "ol_sec_balance_id in (%1, %2)")
             .arg(m_tree.balance)
             .arg(m_second.balance));
    OpenWithCorpAction();
    TfrmOlFrozenItem item;
    item.SetDataSet(&m_order->tbl(o62Frozen));
    bool passed = true;
    QString lines = CheckDialog(item, &passed);
    EXPECT_FALSE(passed);
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Списание ценных бумаг SEC1 по поручению депо R1 сопоставлено нескольким клиентам")))
        << lines.toStdString();

    // The new number stays in the row being edited and is not posted; the check has to read it
    // from there.
    m_order->tbl(o62Frozen).Edit();
    m_order->tbl(o62Frozen).FieldByName(QStringLiteral("order_reg_num")).SetAsString(QStringLiteral("R9"));
    lines = CheckDialog(item, &passed);
    EXPECT_FALSE(passed);
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Рег. номер поручения на списание со счета R9 не совпадает с указанными в КД")))
        << lines.toStdString();
    // The current row no longer shares its order, so the first message must be gone, which also
    // needs the second check to start without the lines of the first.
    EXPECT_FALSE(lines.contains(QStringLiteral("нескольким клиентам"))) << lines.toStdString();
}

TEST_F(OlFrozenOrders, ChoosingAnOrderTakesItsNumberDateAndQuantityAndClearingEmptiesThem)
{
    OpenWithCorpAction();
    TDataSet& frozen = m_order->tbl(o62Frozen);
    frozen.Edit();
    TfrmOlFrozenItem item;
    item.SetDataSet(&frozen);
    EXPECT_EQ(item.windowTitle(), QStringLiteral("Ценные бумаги в поставке"));
    EXPECT_EQ(item.edSecurityCode->text(), QStringLiteral("SEC1"));
    // Setting the text alone does not fill the row; TakeOrder looks the number up and copies the
    // rest. For R2 that is OUT-2 and 2.5, as inserted in SetUp.
    item.edOrder->SetText(QStringLiteral("R2"));
    item.TakeOrder();
    EXPECT_EQ(frozen.FieldByName(QStringLiteral("order_num")).AsString(), QStringLiteral("OUT-2"));
    EXPECT_EQ(frozen.FieldByName(QStringLiteral("order_date")).AsDateTime().date(), QDate(2026, 3, 1));
    EXPECT_EQ(frozen.FieldByName(QStringLiteral("blocked_quantity")).AsFloat(), 2.5);
    item.edOrder->SetText(QString());
    item.TakeOrder();
    EXPECT_TRUE(frozen.FieldByName(QStringLiteral("order_num")).AsString().isEmpty());
    // Clearing leaves date and quantity null, not zero, so an unset quantity can be told from a
    // real 0.
    EXPECT_TRUE(frozen.FieldByName(QStringLiteral("order_date")).IsNull());
    EXPECT_TRUE(frozen.FieldByName(QStringLiteral("blocked_quantity")).IsNull());
    frozen.Cancel();
}

TEST_F(OlFrozenOrders, AnOrderOfASavedListOfTheCorporateActionShowsThatShareholder)
{
    // This shareholder is put into the corporate action's own document, not the open one, so R3
    // can be found only by way of the action.
    const THolderTree saved = AddHolderTree(CorpActionDoc(m_corp), QStringLiteral("ACC1"), QStringLiteral("SAVED"));
    Exec(QStringLiteral("update ol_shareholders set short_name = 'Сохранённый' where ol_shareholder_id = %1")
             .arg(saved.holder));
    Exec(QStringLiteral("update ol_blocked set order_reg_num = 'R3' where blocked_category = 'FRZ' and "
                        "ol_sec_balance_id = %1")
             .arg(saved.balance));
    Exec(QStringLiteral("update ol_blocked set order_reg_num = 'R1' where blocked_category = 'FRZ' and "
                        "ol_sec_balance_id = %1")
             .arg(m_second.balance));
    Exec(QStringLiteral("update ol_shareholders set short_name = 'Второй' where ol_shareholder_id = %1")
             .arg(m_second.holder));
    OpenWithCorpAction();
    TfrmOlFrozenItem item;
    // LinkedText gives the shareholder's code and short name with a space between. The dialog is
    // not bound to a row here: the lookup takes the order number and works from the current
    // document.
    EXPECT_EQ(item.LinkedText(QStringLiteral("R3")), QStringLiteral("SAVED Сохранённый"));
    // Not in a saved list: the open document's own shareholder.
    EXPECT_EQ(item.LinkedText(QStringLiteral("R1")), QStringLiteral("SH2 Второй"));
    // R2 is a known order, but no frozen row carries it, so the text is empty.
    EXPECT_EQ(item.LinkedText(QStringLiteral("R2")), QString());
}

TEST_F(OlBalanceFrames, TheCombinedBalancesFrameOffscreen)
{
    // In this format the blocked list also has its kind column, so the width check below covers
    // that caption too.
    TOpenBalanceDocument open(QStringLiteral("FRD_11_01"));
    m_docId = AddDocument(QStringLiteral("ORDER"));
    m_tree = AddHolderTree(m_docId, QStringLiteral("ACC1"));
    TDBOrder62& doc = Open();
    TframeOlAllSecBalancesF frame;
    frame.SetDBOrder62(doc);
    frame.SetViewOnly(false);
    frame.resize(560, 520);
    frame.show();
    QApplication::processEvents();
    EXPECT_TRUE(frame.grab().save(Picture(QStringLiteral("ol-all-sec-balances.png"))));
    // No list of the panel cuts a caption: a narrow panel scrolls sideways.
    for (TfrmCustomList* list : {static_cast<TfrmCustomList*>(frame.frmOlSecBalances),
                                 static_cast<TfrmCustomList*>(frame.frmOlBlocked),
                                 static_cast<TfrmCustomList*>(frame.frmOlFrozen)}) {
        const QHeaderView& header = *list->grid->horizontalHeader();
        // Hidden columns are left out because their width is zero and would fail the comparison.
        // The size hint of a header section is the room its caption needs.
        for (int c = 0; c < header.count(); ++c)
            if (!list->grid->isColumnHidden(c))
                EXPECT_GE(list->grid->columnWidth(c), header.sectionSizeHint(c))
                    << list->objectName().toStdString() << " "
                    << list->grid->model()->headerData(c, Qt::Horizontal).toString().toStdString();
    }
    // Switched after the frame was editable, so the setting must be passed on to the three lists
    // each time, not just at the start.
    frame.SetViewOnly(true);
    EXPECT_TRUE(frame.frmOlSecBalances->ViewOnly());
    EXPECT_TRUE(frame.frmOlBlocked->ViewOnly());
    EXPECT_TRUE(frame.frmOlFrozen->ViewOnly());
}

} // namespace
