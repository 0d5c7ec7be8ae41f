// The order 10 pages made from their descriptions: every version builds the
// controls its description names, bound to their columns with their
// lengths; declares and paints what it requires, each declared check naming
// its caption; and is filled by the user, saved and reopened. The generic
// page's own rules (an exact length, allowed characters, a default, a
// read-only field) are shown on a small description of its own.
#include "Order10TestSupport.h"
#include "OrderPageTestSupport.h"

#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/FieldLink.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QApplication>
#include <QValidator>

namespace {

using Order10PagesTest = Order10PageTest;

// The ending of a declared check's text. Such reports carry -1 even on pages made by Open, where
// the base page's own checks end in @1.
const QString kDeclared = QStringLiteral(" @-1");

// The descriptions hold Cyrillic captions as narrow strings, so they must be read as UTF-8.
// Latin-1 would garble them and no caption would match.
QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// How many of the texts name the caption as a required field.
int RequiredReports(const QStringList& reported, const QString& caption)
{
    // Whole texts are compared, so a report from another rule that merely mentions the caption is
    // not counted. Two fields sharing a caption count as 2.
    return int(reported.count(RequiredFieldMessage(caption) + kDeclared));
}

TEST_F(Order10PagesTest, EachVersionBuildsItsDescribedControlsBoundToTheirColumnsWithTheirLengths)
{
    // The expectations come from the description itself, so a field added to a version is covered
    // here without a change to the test.
    for (const QString& id : Order10PageIds()) {
        SCOPED_TRACE(id.toStdString());
        auto page = Open(id.toLatin1().constData());
        for (const TFieldDesc& field : page->Description().fields) {
            SCOPED_TRACE(field.name);
            QWidget* control = page->Control(Text(field.name));
            // A missing control ends the whole test, versions still to come included, since the
            // lines below would use a null pointer.
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->objectName(), Text(field.name));
            // An empty column name marks a control that is not bound to the body row. The pointer
            // itself must not be null, as its first character is read.
            if (*field.column) {
                const auto* bound = dynamic_cast<const TFieldDataControl*>(control);
                ASSERT_NE(bound, nullptr);
                EXPECT_EQ(bound->DataField(), Text(field.column));
            }
            if (auto* code = dynamic_cast<TCodeEdit*>(control))
                EXPECT_EQ(code->MaxLength(), field.length);
            // For a text edit a length of 0 means that none is described, so there is nothing to
            // compare. Code edits above are compared even at 0.
            if (auto* text = dynamic_cast<TkvbDBEdit*>(control); text && field.length > 0)
                EXPECT_EQ(text->maxLength(), field.length);
            if (*field.nameEdit)
                EXPECT_NE(page->Control(Text(field.nameEdit)), nullptr);
            const bool painted = field.required == TRequired::Painted;
            // Code edits with a declared requirement are left out, so this test does not fix what
            // their Required() returns. For the others it must be true exactly when the field is
            // painted. Date edits below are compared in every case.
            if (auto* code = dynamic_cast<TDBCodeEdit*>(control); code && field.required != TRequired::Declared)
                EXPECT_EQ(code->Required(), painted);
            if (auto* date = dynamic_cast<TkvbDBDateEdit*>(control))
                EXPECT_EQ(date->Required(), painted);
        }
    }
    // What a version adds is not on the one before.
    const std::pair<const char*, const char*> firsts[] = {{"10_2", "cbAutoBorr"},
                                                          {"10_3", "pnSellDecu"},
                                                          {"10_4", "EncumbrancesListFrame"},
                                                          {"10_5", "SectionIdentCodeEdit"}};
    for (const auto& [id, name] : firsts) {
        // The name may belong to a field or to a panel, so both are searched. The same pair of
        // searches must find nothing in the version before.
        EXPECT_TRUE(Order10Description(QString::fromLatin1(id)).Field(Text(name))
                    || Order10Description(QString::fromLatin1(id)).Panel(Text(name)))
            << id;
        // This relies on Order10PageIds listing the versions from oldest to newest, and on none of
        // these four standing first. For 10_3 the index less one has to lead to 10_2.
        const int before = Order10PageIds().indexOf(QString::fromLatin1(id)) - 1;
        const TPageDescription earlier = Order10Description(Order10PageIds().at(before));
        EXPECT_FALSE(earlier.Field(Text(name)) || earlier.Panel(Text(name))) << id;
    }
}

TEST_F(Order10PagesTest, EachDeclaredRequiredFieldReportsItsCaptionUntilFilled)
{
    struct Case
    {
        const char* id;
        // Caption and how many required fields carry it on an empty order.
        std::vector<std::pair<const char*, int>> required;
    };
    // A count of 2 means that the source and the target side both declare a field with that
    // caption. A count of 0 does not mean the field is optional: 10_2, for one, paints its source
    // account without declaring it, and painting gives no report.
    const Case cases[] = {
        {"10_1", {{"Депонент", 0}, {"Счет депо", 0}, {"Раздел счета депо", 0}}},
        {"10_2", {{"Депонент", 0}}},
        {"10_3", {{"Депонент", 2}, {"Счет депо", 2}, {"Раздел счета депо", 2}}},
        {"10_4", {{"Депонент", 2}, {"Счет депо", 2}, {"Раздел счета депо", 2}}},
        // The accounts and sections give way to the identifiers' rules.
        {"10_5", {{"Депонент", 2}, {"Счет депо", 0}, {"Раздел счета депо", 0}}},
    };
    // The line stays for all versions. Only the body row is deleted in each round, so that every
    // version starts from an empty order.
    AddLines({QStringLiteral("SEC1")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
        // The counts need both depositors empty at the start. The code passed is the one for which
        // Order10DepositorSource returns initiatorDefaults as false.
        auto page = Open(c.id, false, QStringLiteral("KVB000000000"), QString());
        const QStringList reported = Check(*page);
        // The caption goes into the failure text along with all reports, because a wrong count
        // alone would not tell which text was missing or extra.
        for (const auto& [caption, count] : c.required)
            EXPECT_EQ(RequiredReports(reported, Text(caption)), count) << caption << "\n"
                                                                        << reported.join(QLatin1Char('\n')).toStdString();
        // Each declared field named in the description is reported under its caption.
        for (const TFieldDesc& field : page->Description().fields)
            if (field.required == TRequired::Declared)
                EXPECT_GE(RequiredReports(reported, Text(field.caption)), 1) << field.name;
        // Filled, the depositors are reported no more.
        TypeIntoEdit(page->edDeponent1_code, QStringLiteral("T10DEP1"));
        TypeIntoEdit(page->edDeponent2_code, QStringLiteral("T10DEP2"));
        // Typing both codes takes the count from 2 to 0 in 10_3 to 10_5. In 10_1 and 10_2 it was 0
        // already and must stay so. Other reports may remain, since accounts and sections are
        // still empty.
        EXPECT_EQ(RequiredReports(Check(*page), QStringLiteral("Депонент")), 0);
    }
}

TEST_F(Order10PagesTest, EachVersionFilledByTheUserIsSavedAndReopenedAsFilled)
{
    AddLines({QStringLiteral("SEC1")});
    // Within each side the order is depositor, account, section, because each choice narrows the
    // dictionary of the next. Moving an account before its depositor would type it against the
    // wrong list.
    const std::pair<const char*, const char*> codes[] = {
        {"edDeponent1_code", "T10DEP1"},          {"edDeponent1", "MS0000000011"},
        {"edAccount1_part2", "00000000000000001"}, {"edDeponent2_code", "T10DEP2"},
        {"edDeponent2", "MS0000000033"},          {"edAccount2_part2", "00000000000000003"},
        {"edBase", "Договор об отступном"},
    };
    for (const QString& id : Order10PageIds()) {
        SCOPED_TRACE(id.toStdString());
        Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
        auto page = Open(id.toLatin1().constData(), false, QStringLiteral("KVB000000000"), QString());
        page->Showing();
        // Keeps what was typed under the control's name, so that the reopened page can be compared
        // control by control. The order of the entries does not matter.
        QHash<QString, QString> typed;
        for (const auto& [name, code] : codes) {
            TypeIntoEdit(page->Control(Text(name)), Text(code));
            typed.insert(Text(name), Text(code));
        }
        // Every text the version describes: an account and a name in each
        // block of the final parties (the BIC gives way to the name).
        for (const TFieldDesc& field : page->Description().fields) {
            if (field.kind != TFieldKind::Text || !*field.column || QByteArray(field.name).endsWith("Bic"))
                continue;
            // The control's name goes into the value, so that a text saved to the wrong column
            // shows up on reopening. It is cut to the described length, as the edit would cut it:
            // DBEdit1 with a length of 4 would get VDBE. Without a described length, 40 characters
            // are the limit.
            const QString value = (QStringLiteral("V") + Text(field.name)).left(field.length > 0 ? field.length : 40);
            TypeIntoEdit(page->Control(Text(field.name)), value);
            typed.insert(Text(field.name), value);
        }
        // The pointer is null in versions without this box, which comes with 10_2.
        if (page->cbAutoBorr)
            page->cbAutoBorr->click();
        page->UpdateEdit();
        EXPECT_FALSE(page->IsModified());
        // The first page is destroyed before the order is opened again, so the texts compared
        // below can only come from what was stored.
        page.reset();

        auto reopened = Open(id.toLatin1().constData(), false, QStringLiteral("KVB000000000"), QString());
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            EXPECT_EQ(GetTextFromComponent(reopened->Control(it.key())), it.value()) << it.key().toStdString();
        if (reopened->cbAutoBorr)
            EXPECT_EQ(Field(*reopened, "auto_borr"), QStringLiteral("Y"));
        // Reading the columns directly guards against a mistake that saving and loading would
        // share and so hide. One value is taken from each side: the source account and the target
        // section.
        EXPECT_EQ(Column(QStringLiteral("select dep_acc_c || '/' || cor_sec_c from order10 where doc_id = %1")
                             .arg(docId)),
                  QStringLiteral("MS0000000011/00000000000000003"));
        // A fully filled order must pass its checks in every version. The streamed part is
        // evaluated only on failure, so the second run of the checks normally does not happen.
        EXPECT_TRUE(Check(*reopened).isEmpty()) << Check(*reopened).join(QLatin1Char('\n')).toStdString();
    }
}

// The text edits start read-only; a version that paints its requirements
// rather than declaring them opens them all the same (the basis number of
// 10_1 and 10_2 was never written), and an order opened read-only leaves
// every one of them so.
TEST_F(Order10PagesTest, EachVersionOpensItsTextEditsUnlessTheOrderIsReadOnly)
{
    // Nothing is saved in this test, so one order serves every version in both modes without
    // deleting its body row in between.
    for (const bool readOnly : {false, true}) {
        for (const QString& id : Order10PageIds()) {
            SCOPED_TRACE(id.toStdString() + (readOnly ? " read-only" : ""));
            auto page = Open(id.toLatin1().constData(), readOnly);
            for (const TFieldDesc& field : page->Description().fields) {
                if (field.kind != TFieldKind::Text || !*field.column)
                    continue;
                auto* edit = page->Control<TkvbDBEdit>(Text(field.name));
                ASSERT_NE(edit, nullptr) << field.name;
                // Compares with the mode itself, so one line covers both halves: edits open in an
                // ordinary order and locked in a read-only one.
                EXPECT_EQ(edit->ReadOnly(), readOnly) << field.name;
            }
            // Painted in 10_1, optional from 10_2 on.
            if (!readOnly) {
                // Both sides are booleans, so this fails when 10_1 is not painted and also when
                // any other version is. The colour in a read-only order is left open.
                EXPECT_EQ(page->DBEdit1->palette().color(QPalette::Base) == RequiredFieldColour(),
                          id == QLatin1String("10_1"));
            }
        }
    }
}

// --- the generic page's own rules on a small description ---

const TFieldDesc kOwnFields[] = {
    {.name = "edAcc", .column = "decu_acc", .caption = "Счет получателя", .panel = "pnOwn", .order = 10,
     .length = 5, .required = TRequired::Declared, .allowedChars = "0123456789", .exactLength = 5},
    {.name = "edBic", .column = "decu_bic", .caption = "BIC", .panel = "pnOwn", .order = 20, .length = 11,
     .readOnly = true, .defaultValue = "DEFAULTBIC"},
    {.name = "cbMark", .column = "auto_borr", .caption = "Отметка", .kind = TFieldKind::Check, .panel = "pnOwn",
     .order = 30, .checked = "Y", .unchecked = "N"},
    {.name = "cbKind", .column = "decu_name", .caption = "Вид", .kind = TFieldKind::Combo, .panel = "pnOwn",
     .order = 40, .items = "Первый|Второй", .values = "A|B"},
};
// Fields find their panel by name: each .panel in kOwnFields repeats pnOwn. Designated
// initialisers have to follow the order in which the members are declared.
const TPanelDesc kOwnPanels[] = {{.name = "pnOwn", .kind = TPanelKind::Group, .caption = "Свое", .order = 10}};
// The small page borrows the real order10 table, so its columns serve other ends here: cbKind, for
// one, keeps its choice in decu_name.
const TPageTable kOwn{.id = "own", .table = "order10", .tabCaption = "Своя", .panels = kOwnPanels,
                      .fields = kOwnFields};

TEST_F(Order10PagesTest, TheGenericPageDeclaresItsDescribedRulesWithTheirTexts)
{
    const TPageTable* const tables[] = {&kOwn};
    const TPageDescription description = ReadPageDescription(tables, QStringLiteral("own"));
    // The page is built without Open, so the parameters have to be set by hand, and before
    // OpenBodyOrder: the default BIC is expected in the row as soon as it is open.
    params.SetPBNI(QStringLiteral("DocID"), docId);
    params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
    auto page = std::make_unique<TfrmDescribedPage>(description);
    page->DocParamStore = &params;
    page->OpenBodyOrder(docId);
    EXPECT_EQ(page->TableName, QStringLiteral("order10"));
    EXPECT_EQ(page->TabName, QStringLiteral("Своя"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("decu_bic")).AsString(), QStringLiteral("DEFAULTBIC"));
    // The check is looked up by column name, not by the name of the control edBic.
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("decu_bic"), ctReadOnly));
    auto* acc = page->Control<TkvbDBEdit>(QStringLiteral("edAcc"));
    ASSERT_NE(acc, nullptr);
    int position = 0;
    // The validator takes the text and the position by reference, so both need variables. Invalid,
    // not Intermediate, is expected: the letter cannot become acceptable by typing on.
    QString typed = QStringLiteral("12a");
    EXPECT_EQ(acc->validator()->validate(typed, position), QValidator::Invalid) << "digits only";

    struct Case
    {
        const char* value;
        QStringList reported;
    };
    // An empty value gives only the required report and not the length report as well. 123 has
    // three of the five characters and gives only the length report. No order lines are added, and
    // the empty list for 12345 shows that this page does not ask for them.
    const Case cases[] = {
        {"", {RequiredFieldMessage(QStringLiteral("Счет получателя")) + kDeclared}},
        {"123", {QStringLiteral("Поле \"Счет получателя\" должно содержать строго 5 символов") + kDeclared}},
        {"12345", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TypeIntoEdit(acc, QString::fromLatin1(c.value));
        EXPECT_EQ(Check(*page), c.reported);
    }
    page->Control<TDBCheckBox>(QStringLiteral("cbMark"))->click();
    auto* kind = page->Control<TDBComboBox>(QStringLiteral("cbKind"));
    kind->setCurrentIndex(1);
    // Qt emits activated only when the user picks an item, not for setCurrentIndex, so the test
    // emits it to stand for the user's choice. Index 1 is the second item, whose stored value is
    // B.
    emit kind->activated(1);
    page->UpdateEdit();
    // The edit and combo pointers taken above belong to the page and must not be used after this.
    page.reset();
    // The pieces are 12345, DEFAULTBIC, Y and B. In SQL a null in a joined text makes the whole
    // null, so coalesce lets a choice that was not stored show as a dash at the end.
    EXPECT_EQ(Column(QStringLiteral("select decu_acc || decu_bic || auto_borr || coalesce(decu_name, '-') from order10 "
                                    "where doc_id = %1")
                         .arg(docId)),
              QStringLiteral("12345DEFAULTBICYB"));
}

// Works on descriptions alone, without building a page, so it uses TEST and not the database
// fixture.
TEST(Order10DescriptionsTest, EveryVersionIsReadOverItsBaseAndPlacesItsPanelsInOrder)
{
    const TPageDescription fifth = Order10Description(QStringLiteral("10_5"));
    EXPECT_EQ(fifth.table, QStringLiteral("order10"));
    // An empty name asks for the outermost panels, a panel's name for what lies directly in it.
    // The lists are compared in order, so a panel that moves fails the test.
    EXPECT_EQ(fifth.Contents(QString()),
              (QStringList{QStringLiteral("pnMain"), QStringLiteral("pnEncumbrancesFlag"),
                           QStringLiteral("pnEncumbrances"), QStringLiteral("pnlOrderPackInfo"),
                           QStringLiteral("pnlOrderDealInfo"), QStringLiteral("pnAutoBorr"),
                           QStringLiteral("pnAddInfo")}));
    const QStringList main = fifth.Contents(QStringLiteral("pnMain"));
    // The field: prefix marks a field standing among the panels, here the list of securities at
    // the end.
    const QStringList expected{QStringLiteral("lbSource"),       QStringLiteral("pnSource1"),
                               QStringLiteral("pnSectionIdent"), QStringLiteral("pnDeponent1"),
                               QStringLiteral("pnSellDecu"),     QStringLiteral("lbTarget"),
                               QStringLiteral("pnTarget1"),      QStringLiteral("pnAccount2_part1"),
                               QStringLiteral("pnCorSectionIdent"), QStringLiteral("pnDeponent2"),
                               QStringLiteral("pnAccount2_part2"), QStringLiteral("pnBuyrRecu"),
                               QStringLiteral("pnLoroAcc"),      QStringLiteral("lnBaseAbove"),
                               QStringLiteral("pnBase"),         QStringLiteral("lnBaseBelow"),
                               QStringLiteral("field:frmSecList1")};
    EXPECT_EQ(main, expected);
    struct Case
    {
        const char* id;
        const char* field;
        TRequired required;
    };
    // A version can take back what an earlier one set: edBase is painted in 10_1 and free again in
    // 10_2. In 10_5 the account is no longer required, while the depositor's code stays declared.
    const Case cases[] = {
        {"10", "edBase", TRequired::No},          {"10_1", "edBase", TRequired::Painted},
        {"10_2", "edBase", TRequired::No},        {"10_2", "edDeponent1", TRequired::Painted},
        {"10_3", "edDeponent1", TRequired::Declared}, {"10_5", "edDeponent1", TRequired::No},
        {"10_5", "edDeponent1_code", TRequired::Declared},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Order10Description(QString::fromLatin1(c.id)).Field(Text(c.field))->required, c.required)
            << c.id << " " << c.field;
    EXPECT_TRUE(Order10Description(QStringLiteral("10")).Panel(QStringLiteral("pnSource1"))->hidden == false);
    // The same panel is visible in 10 and hidden in 10_1, so an override reaches panels as well as
    // fields.
    EXPECT_TRUE(Order10Description(QStringLiteral("10_1")).Panel(QStringLiteral("pnSource1"))->hidden);
}

} // namespace
