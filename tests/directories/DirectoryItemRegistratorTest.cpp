// The registrar editor and the view of a registrar's transfer-agent contract.
#include "directories/editors/DirectoryItemRegistrator.h"

#include "DirectoryItemRegistratorTestSupport.h"

#include "../editing/EditingTestSupport.h"
#include "../testsupport/QStringPrinter.h"

#include "core/data/DataSetModel.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/items/AnketaForms.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/controls/kvbTimeEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Tests the registrar editor and the contract view it opens, with registrars inserted into persons
// and read back through q_registrators. This helper turns a value into an SQL literal and doubles
// its apostrophes, so ZTQ'1 becomes 'ZTQ''1'. A test adds its registrars, opens the dataset, binds
// an editor to the current row and then compares controls, dataset fields or stored columns. Modal
// dialogs go through WithModal, which runs a check while the opening call is still blocked.
// Message boxes go to the fixture's recorder, which is installed before a test body starts.
QString Quoted_DirectoryItemRegistratorTest(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Runs the action with the modal dialog of the class that it opens handed to
// the check; the dialog is then closed without its closing protocol, so that
// a dialog that would not close never holds the test.
template <class Dialog>
bool WithModal(const std::function<void()>& action, const std::function<void(Dialog&)>& check)
{
    bool seen = false;
    // The timer goes with the call: an action that opens nothing leaves no
    // shot behind for a later dialog.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Runs inside the event loop of the modal dialog, so the active modal widget is the one
        // the action has just opened.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // A dialog of another class is dismissed as well, since its loop would otherwise keep
            // the action from returning; seen stays false for it.
            if (QWidget* other = QApplication::activeModalWidget())
                static_cast<QDialog*>(other)->QDialog::done(QDialog::Rejected);
            return;
        }
        // Set before the check, so it holds even when the check closes the dialog or stops at a
        // failed assertion.
        seen = true;
        check(*dialog);
        // The check may have closed the dialog already, as the questionnaire test does. The
        // qualified call goes past an override of done, which could ask a question or refuse to
        // close.
        if (dialog->isVisible())
            dialog->QDialog::done(QDialog::Rejected);
    });
    // Armed before the action, because a modal call does not return until its dialog closes. The
    // zero timeout fires once an event loop runs, which here is the dialog's own.
    timer.start(0);
    action();
    return seen;
}

// Adds a message recorder, registrar rows and a batch query over them to the database fixture. The
// tests' codes begin with ZT, because Registrars selects by that prefix and would miss a row
// without it.
class RegistratorEditorTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or failure in the base ends the base's SetUp alone, so this one has to ask before
        // it goes on.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_scope.emplace(messages);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the message scope ends before the base is torn down. Resetting an
        // empty optional does nothing, which covers a SetUp that returned early.
        m_scope.reset();
        EditingDatabaseTest::TearDown();
    }

    // Leaving taAgreement out writes an SQL null, which is a different case from passing N. The
    // null must stay outside the quotes, or it would be stored as text.
    void AddRegistrar(const QString& code, const std::optional<QString>& taAgreement = std::nullopt)
    {
        Exec(QStringLiteral("insert into persons (person_code, short_name, name, f_or_p, country_c, is_registrator, "
                            "ta_agreement) values (%1, 'Регистратор', 'Регистратор полностью', 'J', 'RU', 'Y', %2)")
                 .arg(Quoted_DirectoryItemRegistratorTest(code), taAgreement ? Quoted_DirectoryItemRegistratorTest(*taAgreement) : QStringLiteral("null")));
    }

    // The registrars of the tests, as the directory window reads them.
    std::unique_ptr<TKVBBatchQuery> Registrars()
    {
        auto query = std::make_unique<TKVBBatchQuery>(db());
        // Edits stay in the batch until UpdateBatch, so a test that only looks at a row can cancel
        // it and leave persons unchanged.
        query->SetLockType(ltBatchOptimistic);
        query->SetSQLText(
            QStringLiteral("select * from q_registrators where person_code like 'ZT%' order by person_code"));
        query->Open();
        return query;
    }

    // Declared ahead of m_scope and so destroyed after it, because the scope refers to this
    // recorder.
    TBoxesWithControls messages;

private:
    std::optional<ScopedMessageService> m_scope;
};

// The contract's details open only for a registrar with a contract; the two
// agreement flags are never the user's to change.
TEST_F(RegistratorEditorTest, TheContractDetailsOpenOnlyForARegistrarWithAContract)
{
    // The three states of the flag: null for ZTA1, N for ZTA2 and Y for ZTA3. The details button
    // is expected to open for the last alone.
    AddRegistrar(QStringLiteral("ZTA1"));
    AddRegistrar(QStringLiteral("ZTA2"), QStringLiteral("N"));
    AddRegistrar(QStringLiteral("ZTA3"), QStringLiteral("Y"));
    const auto registrars = Registrars();
    const struct
    {
        const char* code;
        bool detail;
    } cases[] = {{"ZTA1", false}, {"ZTA2", false}, {"ZTA3", true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(registrars->Locate(QStringLiteral("person_code"), QString::fromLatin1(c.code)));
        // The row is in edit state before the editor is bound, so the disabled boxes below can't
        // be put down to a dataset that is merely browsing.
        registrars->Edit();
        TfrmDirectoryItemRegistrator editor;
        editor.SetDataSet(registrars.get());
        editor.show();
        EXPECT_EQ(editor.btnTaDetail->isEnabled(), c.detail) << c.code;
        EXPECT_FALSE(editor.cbAgrOfSign->isEnabled());
        EXPECT_FALSE(editor.cbTaAgreement->isEnabled());
        EXPECT_TRUE(editor.cbViaTa->isEnabled());
        EXPECT_FALSE(editor.edPersonCode->ReadOnly());
        editor.hide();
        registrars->Cancel();
    }

    // A row that holds no flag at all (the view gives "N" for one) is no contract either.
    const auto row = MakeDataSet({QStringLiteral("person_code"), QStringLiteral("ta_agreement")},
                                 {{QStringLiteral("ZTA4"), QVariant()}, {QStringLiteral("ZTA5"), QStringLiteral("Y")}});
    for (const bool contract : {false, true}) {
        // Record numbers start at 1: false picks ZTA4 with its null flag, true picks ZTA5 with Y.
        row->SetRecNo(contract ? 2 : 1);
        TfrmDirectoryItemRegistrator editor;
        editor.SetDataSet(row.get());
        editor.show();
        EXPECT_EQ(editor.btnTaDetail->isEnabled(), contract);
        editor.hide();
    }
}

// An empty code is named before anything else; a code another registrar has
// (letter case aside) is refused by its own text.
TEST_F(RegistratorEditorTest, TheCodeIsRequiredAndUnique)
{
    AddRegistrar(QStringLiteral("ZTREG'1"));
    const auto registrars = Registrars();
    // A code of two spaces counts as empty. ZTREG'2 is free, so an empty text is expected for it,
    // which is how ValidCheck reports a valid row.
    const struct
    {
        const char* code;
        const char* error;
    } cases[] = {
        {"", "Обязательное поле \"Код регистратора\" должно быть заполнено"},
        {"  ", "Обязательное поле \"Код регистратора\" должно быть заполнено"},
        {"ztreg'1", "Запись с таким кодом регистратора «ztreg'1»\rуже присутсвует в справочнике.\rУкажите другой код.\r"},
        {"ZTREG'2", ""},
    };
    for (const auto& c : cases) {
        registrars->Append();
        registrars->FieldByName(QStringLiteral("person_code")).SetAsString(QString::fromUtf8(c.code));
        TfrmDirectoryItemRegistrator editor;
        editor.SetDataSet(registrars.get());
        EXPECT_EQ(editor.ValidCheck(), QString::fromUtf8(c.error)) << c.code;
        registrars->Cancel();
    }
}

// The version lists hold the active versions of the questionnaire order in
// each format, of active descriptors only.
TEST_F(RegistratorEditorTest, TheVersionListsHoldTheActiveQuestionnaireVersionsOfTheirFormat)
{
    // Of the four versions, ZZ_ON and ZZ_RCI have active schemas under the active descriptor
    // 990101 and differ in format. ZZ_OFF fails by its schema and ZZ_OLD by its descriptor, so the
    // two active flags are tested separately.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values "
                        "(990101, '4RESTR01', 'Y'), (990102, '4RESTR01', 'N')"));
    Exec(QStringLiteral("insert into xml_schemas (xml_schema_id, schema_type, version, isactive) values "
                        "(990201, 'PARTAD', 'ZZ_ON', 'Y'), (990202, 'PARTAD', 'ZZ_OFF', 'N'), "
                        "(990203, 'PARTAD_RCI', 'ZZ_RCI', 'Y'), (990204, 'PARTAD', 'ZZ_OLD', 'Y')"));
    // These links decide which descriptor a schema counts for: 990204 is tied to 990102 alone,
    // which is what must keep ZZ_OLD off the list.
    Exec(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values "
                        "(990301, 990101, 990201), (990302, 990101, 990202), (990303, 990101, 990203), "
                        "(990304, 990102, 990204)"));
    AddRegistrar(QStringLiteral("ZTV1"));
    // Written before Registrars opens its query, so the row the editor is bound to already holds
    // both versions.
    Exec(QStringLiteral("update persons set version = 'ZZ_ON', mfun_version = 'ZZ_RCI' where person_code = 'ZTV1'"));
    const auto registrars = Registrars();
    TfrmDirectoryItemRegistrator editor;
    editor.SetDataSet(registrars.get());
    const auto items = [](const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    const QStringList partad = items(editor.edVersionPartad);
    const QStringList rci = items(editor.edMFUNVersionPartad);
    // Tests for membership and not for equality, since the database may hold further questionnaire
    // versions.
    EXPECT_TRUE(partad.contains(QStringLiteral("ZZ_ON"))) << partad.join(QLatin1Char(' ')).toStdString();
    for (const char* absent : {"ZZ_OFF", "ZZ_RCI", "ZZ_OLD"})
        EXPECT_FALSE(partad.contains(QString::fromLatin1(absent))) << absent;
    EXPECT_TRUE(rci.contains(QStringLiteral("ZZ_RCI")));
    EXPECT_FALSE(rci.contains(QStringLiteral("ZZ_ON")));
    // The first box holds the user to its list; the second also takes a typed version, which the
    // write test below makes use of.
    EXPECT_FALSE(editor.edVersionPartad->isEditable());
    EXPECT_TRUE(editor.edMFUNVersionPartad->isEditable());
    // The row's versions are shown among them.
    EXPECT_EQ(editor.edVersionPartad->currentText(), QStringLiteral("ZZ_ON"));
    EXPECT_EQ(editor.edMFUNVersionPartad->currentText(), QStringLiteral("ZZ_RCI"));
}

// The questionnaire needs the code; closed with Cancel it leaves the row as
// it was, closed with OK it keeps what was changed there.
TEST_F(RegistratorEditorTest, TheQuestionnaireEditsTheRowAndCancelPutsItBack)
{
    AddRegistrar(QStringLiteral("ZTQ'1"));
    const auto registrars = Registrars();
    // The test works on this one row in edit state and posts nothing, so its changes are seen in
    // the dataset alone.
    registrars->Edit();
    TfrmDirectoryItemRegistrator editor;
    editor.SetDataSet(registrars.get());

    // Without a code the handler must stop at a message, so WithModal has to return false. QDialog
    // as its argument would make a dialog of whatever class count as seen.
    registrars->FieldByName(QStringLiteral("person_code")).SetAsString(QString());
    EXPECT_FALSE(WithModal<QDialog>([&] { editor.btAnketClick(); }, [](QDialog&) {}));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Вы должны заполнить поле \"Код регистратора\"!")});
    EXPECT_EQ(messages.Controls(), QStringList{QStringLiteral("edPersonCode")});
    // focusWidget gives the child that has the focus or would get it, so the editor need not be
    // the active window.
    EXPECT_EQ(editor.focusWidget(), editor.edPersonCode);
    registrars->FieldByName(QStringLiteral("person_code")).SetAsString(QStringLiteral("ZTQ'1"));

    const QString name = QStringLiteral("short_name");
    const struct
    {
        int result;
        const char* kept;
    } cases[] = {{QDialog::Rejected, "Регистратор"}, {QDialog::Accepted, "Изменено"}};
    for (const auto& c : cases) {
        // Both passes start from the same name, whatever the previous one kept.
        registrars->FieldByName(name).SetAsString(QStringLiteral("Регистратор"));
        // The answer is queued ahead, because the question comes up inside the modal call, where
        // the loop can't supply it.
        if (c.result == QDialog::Rejected)
            messages.Answer(IDNO); // Cancel of a changed questionnaire: do not save
        bool mustSave = false;
        // Both questionnaire buttons open it.
        QPushButton* button = c.result == QDialog::Rejected ? editor.btAnket : editor.btAnket2;
        EXPECT_EQ(button->text(), QStringLiteral("Анкета регистратора ..."));
        EXPECT_TRUE(WithModal<TfrmDirectoryItemAnketa>([&] { button->click(); },
                                                       [&](TfrmDirectoryItemAnketa& anketa) {
                                                           // Changes the shared row and not a control of the
                                                           // questionnaire: the dialog and the editor work on
                                                           // the same dataset.
                                                           registrars->FieldByName(name).SetAsString(
                                                               QStringLiteral("Изменено"));
                                                           // Closes through the dialog's own done, so its
                                                           // closing steps run, unlike the forced close in
                                                           // WithModal. MustSave is copied out here, while the
                                                           // dialog is sure to exist.
                                                           anketa.done(c.result);
                                                           mustSave = anketa.MustSave();
                                                       }));
        EXPECT_EQ(mustSave, c.result == QDialog::Accepted);
        // Rejected must bring back "Регистратор" and Accepted must keep "Изменено"; the editor's
        // own edit has to follow the field in both cases.
        EXPECT_EQ(registrars->FieldByName(name).AsString(), QString::fromUtf8(c.kept)) << c.result;
        EXPECT_EQ(editor.edShortName->text(), QString::fromUtf8(c.kept));
    }
}

// What the user changes in the editor reaches the registrar's row through
// the directory's view when the window saves; the depository's agreement
// flags stay as they were.
TEST_F(RegistratorEditorTest, ChangesAreWrittenToTheRegistrarThroughTheView)
{
    AddRegistrar(QStringLiteral("ZTW'1"), QStringLiteral("Y"));
    // The flags start as N and Y, so one click on each box must turn them into Y and N, and a
    // click that was lost would show in the stored row.
    Exec(QStringLiteral("update persons set via_ta = 'N', sedparticipant = 'Y' where person_code = 'ZTW''1'"));
    const auto registrars = Registrars();
    // Names the column that identifies the registrar when the batch is written, as the dataset
    // reads a view and not persons itself.
    registrars->SetKeyFields(QStringLiteral("person_code"));
    registrars->Edit();
    TfrmDirectoryItemRegistrator editor;
    editor.SetDataSet(registrars.get());
    editor.show();
    editor.cbViaTa->click();
    editor.cbSedParticipant->click();
    // A version typed into the open list is taken as it is.
    editor.edMFUNVersionPartad->lineEdit()->clear();
    // Key events make the line edit emit textEdited, as a user's typing does; setText would not.
    QTest::keyClicks(editor.edMFUNVersionPartad->lineEdit(), QStringLiteral("RCI_9"));
    EXPECT_EQ(registrars->FieldByName(QStringLiteral("via_ta")).AsString(), QStringLiteral("Y"));
    registrars->Post();
    editor.UpdateBatch(registrars.get());
    // Joins the columns so that one comparison covers them. concat_ws skips nulls, so a lost value
    // would shorten the text and fail the test. The last Y is the contract flag set by
    // AddRegistrar.
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', via_ta, sedparticipant, mfun_version, ta_agreement) "
                                    "from persons where person_code = 'ZTW''1'"))
                  .toString(),
              QStringLiteral("Y|N|RCI_9|Y"));
    editor.hide();
}

TEST_F(RegistratorEditorTest, TheSecuritiesOfTheRegistrarOpenFilteredByItsCode)
{
    AddRegistrar(QStringLiteral("ZTS'1"));
    const auto registrars = Registrars();
    TfrmDirectoryItemRegistrator editor;
    editor.SetDataSet(registrars.get());
    // Installed before the click, so the request is recorded and can be read back below.
    TOpenedDirectories directories;
    editor.btIssues->click();
    ASSERT_EQ(directories.Opened().size(), 1u);
    const TShowDirectoryRequest& opened = directories.Opened().front();
    EXPECT_EQ(opened.type, dtSecurityRegistrator);
    EXPECT_EQ(opened.parentField, QStringLiteral("REGISTRATOR_CODE"));
    EXPECT_EQ(opened.parentValue, QStringLiteral("ZTS'1"));
    EXPECT_EQ(opened.valueType, vtString);
}

// The contract's view lists the operations and issuers in use of this
// registrar alone, whatever its code holds.
TEST_F(RegistratorEditorTest, TheContractViewListsWhatIsInUseForTheRegistrar)
{
    // ZTD2 has a contract and rows in use of its own, so a view that ignored the registrar would
    // list too many.
    AddRegistrar(QStringLiteral("ZTD'1"), QStringLiteral("Y"));
    AddRegistrar(QStringLiteral("ZTD2"), QStringLiteral("Y"));
    // ZTD'1 gets one operation in use, 4RESTR01, and one out of use; its issuers FC-1 and FC-2
    // follow the same pattern. The ZTD2 rows are in use but belong to the other registrar, so one
    // operation and one issuer must remain.
    Exec(QStringLiteral(
        "update persons set begin_time = timestamp '2026-01-01 09:30', end_time = timestamp '2026-01-01 18:00' "
        "where person_code = 'ZTD''1';"
        "insert into ta_operations (person_code, order_type_id, begin_date, end_date, in_use) values "
        "('ZTD''1', '4RESTR01', date '2026-01-01', null, 'Y'), ('ZTD''1', '4RESTR02', null, null, 'N'), "
        "('ZTD2', '4RESTR02', null, null, 'Y');"
        "insert into ta_Issuers (person_code, issuer_full_name, fcsm_code, in_use) values "
        "('ZTD''1', 'Эмитент первый', 'FC-1', 'Y'), ('ZTD''1', 'Эмитент бывший', 'FC-2', 'N'), "
        "('ZTD2', 'Эмитент чужой', 'FC-3', 'Y')"));
    // Read from order_codes, so the test does not depend on the wording stored there.
    const QString orderName = Scalar(QStringLiteral("select order_name from order_codes where order_type_id = '4RESTR01'"))
                                  .toString();
    const auto registrars = Registrars();
    ASSERT_TRUE(registrars->Locate(QStringLiteral("person_code"), QStringLiteral("ZTD'1")));
    TfrmDirectoryItemRegistrator editor;
    editor.SetDataSet(registrars.get());
    editor.show();
    ASSERT_TRUE(editor.btnTaDetail->isEnabled());

    // Gives the caption of a visible column, or an empty string when the field has no column or a
    // hidden one. The negative index is tested first, as there is then no column to ask about.
    const auto header = [](TFiltereddxDBGrid* grid, const char* field) {
        const int column = grid->DataSetModel()->ColumnOfField(QString::fromLatin1(field));
        return column < 0 || grid->isColumnHidden(column)
                   ? QString()
                   : grid->DataSetModel()->headerData(column, Qt::Horizontal).toString();
    };
    EXPECT_TRUE(WithModal<TfrmDirectoryTaDetailDoc>([&] { editor.btnTaDetail->click(); }, [&](TfrmDirectoryTaDetailDoc&
                                                                                                  detail) {
        EXPECT_EQ(detail.windowTitle(), QStringLiteral("Детали ТА договора"));
        EXPECT_EQ(detail.parent(), &editor);
        TKVBADOQuery& operations = detail.qOperations();
        // A failed ASSERT leaves this lambda alone, and WithModal still closes the dialog. It also
        // guards the reads below, which need a current row.
        ASSERT_EQ(operations.RecordCount(), 1);
        EXPECT_EQ(operations.FBNS(QStringLiteral("order_type_id")), QStringLiteral("4RESTR01"));
        EXPECT_EQ(operations.FBNS(QStringLiteral("ordername")), orderName);
        TKVBADOQuery& issuers = detail.qIssuers();
        ASSERT_EQ(issuers.RecordCount(), 1);
        EXPECT_EQ(issuers.FBNS(QStringLiteral("fcsm_code")), QStringLiteral("FC-1"));
        EXPECT_EQ(header(detail.grdOperations, "ordername"), QStringLiteral("Наименование документа"));
        EXPECT_EQ(header(detail.grdOperations, "begin_date"), QStringLiteral("Дата начала действия операции"));
        EXPECT_EQ(header(detail.grdOperations, "person_code"), QString());
        EXPECT_EQ(header(detail.grdIssuers, "fcsm_code"), QStringLiteral("Код, присвоенный ФСФР эмитенту"));
        EXPECT_EQ(header(detail.grdIssuers, "end_date"), QStringLiteral("Дата окончания приема документов"));
        // The stored value is a timestamp, 2026-01-01 09:30, of which the edit must show the time
        // alone.
        EXPECT_EQ(detail.edBeginTime->text(), QStringLiteral("09:30"));
        EXPECT_EQ(detail.edEndTime->text(), QStringLiteral("18:00"));
        EXPECT_EQ(detail.edPersonCode->Text(), QStringLiteral("ZTD'1"));
        EXPECT_EQ(detail.edPersonName->text(), QStringLiteral("Регистратор"));
        EXPECT_TRUE(detail.edPersonCode->ReadOnly());
        EXPECT_TRUE(detail.edBeginTime->ReadOnly());
        EXPECT_TRUE(detail.edEndTime->ReadOnly());
    }));
    editor.hide();
}

} // namespace
