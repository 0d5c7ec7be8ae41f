// The frames every questionnaire shares, on a copy of the chain's database:
// the reporting persons, the scanned copy, the deal contents and the
// document parameters, and the key check of the off-market agreement numbers.
#include "repository/pages/RpzAgreementReporters.h"
#include "repository/pages/RpzDealContents.h"
#include "repository/pages/RpzDocParameters.h"
#include "repository/pages/RpzFrameAnket.h"
#include "repository/pages/RpzItemForms.h"
#include "repository/pages/RpzScanCopyFile.h"

#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "documents/ports/FileDialogs.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "repository/pages/QuestionnaireRules.h"

#include "QuestionnaireTestSupport.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QSqlQuery>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers the open dialog with the file given and the save dialog with the target.
class ScriptedFileDialogs final : public IFileDialogs
{
public:
    QString open;
    QString save;
    // The title and filter are ignored and the answer is one path. While open is not set, the list
    // still has one element, an empty string.
    QStringList OpenFiles(const QString&, const QString&, bool) override { return {open}; }
    // The filter index passed by reference is left as the caller set it.
    QString SaveFile(const QString&, const QString&, const QString&, const QString&, int&) override { return save; }
    QString SelectFolder(const QString&, const QString&) override { return {}; }
};

// Besides what the base fixture prepares, the file dialogs are replaced by scripted ones for the
// length of a test, so a frame's add and save buttons work without a user. A test sets
// dialogs.open or dialogs.save before it triggers the button.
class RpzSharedFramesTest : public QuestionnaireTest
{
protected:
    void SetUp() override
    {
        QuestionnaireTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The call returns the dialogs that were in force, and they are kept for TearDown().
        m_previousDialogs = SetFileDialogs(&dialogs);
    }
    void TearDown() override
    {
        // The previous dialogs come back before the fixture is destroyed; otherwise the global
        // pointer would outlive the dialogs member it points to.
        SetFileDialogs(m_previousDialogs);
        QuestionnaireTest::TearDown();
    }

    // This opens a single frame without a page. No parameters frame runs in front of it, so tests
    // of the deal contents put msgAction into docParams themselves first.
    template <class Frame>
    std::unique_ptr<Frame> Opened(int docId, bool readOnly = false)
    {
        auto frame = std::make_unique<Frame>();
        // The document and the read-only state are set before opening, because opening loads the
        // rows and applies the locks.
        frame->SetDocID(docId);
        frame->SetReadOnly(readOnly);
        frame->OpenBodyOrder();
        return frame;
    }

    // A page of the parameters and deal contents frames, opened.
    std::unique_ptr<TrpzFrameAnket> OpenPage(int docId)
    {
        auto page = std::make_unique<TrpzFrameAnket>(QList<TrpzFrameClass>{RpzFrameClassOf<TrpzFrameDealContents>()});
        page->DocParamStore = &docParams;
        page->OpenBodyOrder(docId);
        return page;
    }

    QString PdfFile(const QString& name)
    {
        // The file lies in the fixture's directory under the name given, and that name is what the
        // scan frame later shows and stores.
        const QString path = m_dir.file(name);
        QFile file(path);
        // The function returns a value, so the fatal ASSERT form, which returns without one,
        // cannot be used here.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The read-only test compares these exact bytes after a round trip through the database
        // and the save dialog. The destructor closes the file, so the content is on disk before
        // the path is used.
        file.write("%PDF-1.4 scan of the contract");
        return path;
    }

    ScriptedFileDialogs dialogs;

private:
    IFileDialogs* m_previousDialogs = nullptr;
};

// --- reporting persons ---

TEST_F(RpzSharedFramesTest, AQuestionnaireWithoutReportersFailsWithTheTableText)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("Q-1"));
    auto frame = Opened<TrpzFrameAgreementReporters>(docId);
    // The document has no person rows at all. The whole error list is compared below, so an extra
    // error would fail the test just like a missing one.
    BeginChecking();
    EXPECT_FALSE(frame->SyntaxCheck());
    EXPECT_EQ(ErrorTexts(),
              QStringList{QStringLiteral("Таблица \"Информирующие лица по договору\" должна содержать хотя бы одну запись.")});
}

TEST_F(RpzSharedFramesTest, AReporterShowsTheClientsNameWhateverTheCaseAndNoneForAnUnknownCode)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("Q-1"));
    Exec(QStringLiteral("insert into rpz_clients (kvb_code, rpztr_code, short_name, in_use) values "
                        "('K1', 'CLI1', 'Клиент один', 'Y')"));
    // The rows cover three cases: cli1 differs from the client's code in case alone, NOBODY has no
    // client, and the BUYER row has a valid code but the wrong type. The frame must load the first
    // two, hence a record count of 2.
    Exec(QStringLiteral("insert into rpz_persons (person_id, doc_id, person_type, code) values "
                        "(901, %1, 'REPORTER', 'cli1'), (902, %1, 'REPORTER', 'NOBODY'), (903, %1, 'BUYER', 'CLI1')")
             .arg(docId));
    auto frame = Opened<TrpzFrameAgreementReporters>(docId);
    TKVBBatchQuery& q = frame->query();
    ASSERT_EQ(q.RecordCount(), 2);
    q.First();
    EXPECT_EQ(q.FBNS(QStringLiteral("short_name")), QStringLiteral("Клиент один"));
    q.Next();
    EXPECT_EQ(q.FBNS(QStringLiteral("short_name")), QString());
    // The lookup called directly follows the same rule as the column: case does not matter, and an
    // empty code gives an empty name.
    EXPECT_EQ(frame->ClientShortName(QStringLiteral("Cli1")), QStringLiteral("Клиент один"));
    EXPECT_EQ(frame->ClientShortName(QString()), QString());
}

TEST_F(RpzSharedFramesTest, ANewPersonRowIsAReporterOfTheDocumentAlsoWithoutTheListsDocId)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("Q-1"));
    auto frame = Opened<TrpzFrameAgreementReporters>(docId);
    // With 0 here the list has no document to offer, so the doc_id found in the new row must come
    // from the frame that owns the list.
    frame->FramePersonList->DocID = 0;
    frame->FramePersonList->AddRecordWithKeys();
    TKVBBatchQuery& q = frame->query();
    EXPECT_EQ(q.FBNS(QStringLiteral("person_type")), QStringLiteral("REPORTER"));
    EXPECT_EQ(q.FBNI(QStringLiteral("doc_id")), docId);
    EXPECT_GT(q.FBNI(QStringLiteral("person_id")), 0);
    q.FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("CLI9"));
    q.Post();
    // The posted row is still pending, which counts as modified. UpdateEdit() writes it and clears
    // that state, as the last check shows.
    EXPECT_TRUE(frame->IsModified());
    frame->UpdateEdit();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rpz_persons where doc_id = %1 and person_type = 'REPORTER' "
                                    "and code = 'CLI9'")
                         .arg(docId))
                  .toInt(),
              1);
    EXPECT_FALSE(frame->IsModified());
}

// --- off-market agreement numbers ---

TEST(RpzAgreementKeysTest, AnAgreementNumberIsUniqueWithinItsDealOnly)
{
    // The rows are built in memory, so this test runs without the database fixture.
    TKVBClientDataSet rows;
    for (const char* name : {"com_agree_id", "com_deal_id", "doc_id"}) {
        TFieldDef field;
        field.name = QString::fromLatin1(name);
        field.type = ftInteger;
        rows.FieldDefs().push_back(field);
    }
    TFieldDef agree;
    agree.name = QStringLiteral("agree_id");
    agree.type = ftString;
    agree.size = 35;
    rows.FieldDefs().push_back(agree);
    rows.CreateDataSet();
    const struct
    {
        int id;
        int deal;
        const char* number;
    } data[] = {{1, 10, "AG-1"}, {2, 11, "AG-1"}, {3, 10, "ag-1"}};
    // The key is the number together with the deal, compared without regard to case. Row 2 repeats
    // AG-1 but in deal 11, so it is unique. Row 3 has ag-1 in deal 10, where row 1 already holds
    // AG-1, so it is refused.
    for (const auto& d : data) {
        rows.Append();
        rows.FieldByName(QStringLiteral("com_agree_id")).SetAsInteger(d.id);
        rows.FieldByName(QStringLiteral("com_deal_id")).SetAsInteger(d.deal);
        rows.FieldByName(QStringLiteral("doc_id")).SetAsInteger(1);
        rows.FieldByName(QStringLiteral("agree_id")).SetAsString(QString::fromLatin1(d.number));
        rows.Post();
    }
    TrpzClearOffMarketAgreeForm editor(nullptr);
    // First() and Next() lead to row 2. The dataset is handed to the editor after the move, so the
    // editor starts on the row to be checked.
    rows.First();
    rows.Next();
    editor.SetDataSet(&rows);
    // The same number in another deal.
    EXPECT_TRUE(editor.IsKeyUnique());
    rows.Next();
    editor.SetDataSet(&rows);
    EXPECT_FALSE(editor.IsKeyUnique());
    // The check of the whole form reports the same collision as a text, closed by a carriage
    // return.
    EXPECT_EQ(editor.ValidCheck(), QStringLiteral("Неуникальные значения в ключевых полях.\r"));
}

// A dataset of the columns, integers or texts.
void MakeRows(TKVBClientDataSet& rows, std::initializer_list<std::pair<const char*, TFieldType>> columns)
{
    for (const auto& [name, type] : columns) {
        TFieldDef field;
        field.name = QString::fromLatin1(name);
        field.type = type;
        // Only text columns are given a length; for the other types it stays 0.
        field.size = type == ftString ? 35 : 0;
        rows.FieldDefs().push_back(field);
    }
    // The columns must be complete by now, as the dataset is created from the definitions
    // collected above.
    rows.CreateDataSet();
}

TEST_F(RpzSharedFramesTest, ANewAgreementNumberTakesItsKeysAndTheDocumentWhenItHasNone)
{
    TKVBClientDataSet rows;
    MakeRows(rows, {{"com_agree_id", ftInteger}, {"com_deal_id", ftInteger}, {"doc_id", ftInteger},
                    {"agree_id", ftString}});
    TIndexList keys;
    // The index list carries the keys of the level above, here deal 10, and a new row copies them.
    keys.SetIndex(QStringLiteral("com_deal_id"), 10);
    TrpzFrameClearOffMarketAgreeList list;
    list.SetIndexList(&keys);
    // The list's own document is a fallback. With no doc_id among the keys, the first new row gets
    // 77.
    list.DocID = 77;
    list.SetDataSet(&rows);
    EXPECT_EQ(list.CounterId(), QStringLiteral("RPZ_COM_AGREE_ID"));
    list.AddRecordWithKeys();
    EXPECT_GT(rows.FieldByName(QStringLiteral("com_agree_id")).AsInteger(), 0);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("com_deal_id")).AsInteger(), 10);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("doc_id")).AsInteger(), 77);
    // The unfinished row is dropped, so the second addition starts from a clean dataset.
    rows.Cancel();
    // A document the keys already gave stays.
    keys.SetIndex(QStringLiteral("doc_id"), 55);
    // Now the keys hold doc_id 55 while the list still has 77. The value from the keys wins, so
    // the fallback must fill an empty field and never overwrite one.
    list.AddRecordWithKeys();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("doc_id")).AsInteger(), 55);
    rows.Cancel();
}

TEST_F(RpzSharedFramesTest, TheClearingLinesShowTheirColumnsAsTheyAreCaptioned)
{
    TKVBClientDataSet rows;
    // Nine columns are created but six captions are expected: the three id columns have to be
    // hidden from the user.
    MakeRows(rows, {{"ciom_id", ftInteger}, {"com_deal_id", ftInteger}, {"doc_id", ftInteger}, {"recipient", ftString},
                    {"payer", ftString}, {"baseAssetCode", ftString}, {"total_amount", ftString},
                    {"accum_amount", ftString}, {"estimated_date", ftDateTime}});
    TrpzFrameClearOffMarketInfoList list;
    TIndexList keys;
    list.SetIndexList(&keys);
    list.SetDataSet(&rows);
    QStringList shown;
    // The captions are read from the grid's model in column order, with hidden columns skipped, so
    // one comparison covers the text, the order and the visibility.
    const QAbstractItemModel* model = list.GetGrid()->model();
    for (int i = 0; i < model->columnCount(); ++i)
        if (!list.GetGrid()->isColumnHidden(i))
            shown << model->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(shown.join(QLatin1Char('|')),
              QStringLiteral("Получатель маржевых сумм|Плательщик маржевых сумм|Код актива|Общая маржевая сумма|"
                             "Накопленная  маржевая сумма|Дата оценк"));
    EXPECT_EQ(list.IDFieldName(), QStringLiteral("ciom_id"));
    EXPECT_EQ(list.CounterId(), QStringLiteral("RPZ_COM_INFO_ID"));
}

// --- a security of a basket ---

TEST_F(RpzSharedFramesTest, TheIsinQuestionComesOnlyWhenAnotherSecurityHasAnotherIsin)
{
    // SEC2 and SEC3 share an ISIN on purpose. That allows a change of security in which the ISIN
    // stays the same, the last case below.
    Exec(QStringLiteral("insert into securities (security_id, security_c, short_name, isin_code, isactive) values "
                        "(9901, 'SEC1', 'Бумага 1', 'RU0001', 'Y'), (9902, 'SEC2', 'Бумага 2', 'RU0002', 'Y'), "
                        "(9903, 'SEC3', 'Бумага 3', 'RU0002', 'Y')"));
    TKVBClientDataSet rows;
    for (const char* name : {"baseAssetRepositoryCode", "baseAssetCode", "quantity", "unit_code"}) {
        TFieldDef field;
        field.name = QString::fromLatin1(name);
        field.type = ftString;
        field.size = 35;
        rows.FieldDefs().push_back(field);
    }
    rows.CreateDataSet();
    rows.Append();
    rows.FieldByName(QStringLiteral("baseAssetRepositoryCode")).SetAsString(QStringLiteral("SEC1"));
    rows.FieldByName(QStringLiteral("baseAssetCode")).SetAsString(QStringLiteral("RU0001"));
    rows.Post();
    // The row goes back into edit mode, because the choices below write to its fields.
    rows.Edit();
    TrpzAssetForm editor(nullptr);
    editor.SetDataSet(&rows);
    EXPECT_EQ(editor.AssetCode(), QStringLiteral("SEC1"));
    // This imitates a choice made in the selection dialog: the code is put into the row and into
    // the edit, then the change handler is called as after the dialog. The result is the ISIN left
    // in the row, which shows whether the question was asked and how it was answered.
    auto choose = [&](const char* code) {
        rows.FieldByName(QStringLiteral("baseAssetRepositoryCode")).SetAsString(QString::fromLatin1(code));
        editor.AssetCodeEdit->SetCodeStr(QString::fromLatin1(code));
        editor.AssetCodeEditCodeChange(ccAfterDialog);
        return rows.FieldByName(QStringLiteral("baseAssetCode")).AsString();
    };
    // The same security again.
    EXPECT_EQ(choose("SEC1"), QStringLiteral("RU0001"));
    EXPECT_TRUE(messages.Texts().isEmpty());
    // Another one with another ISIN: asked; No keeps the row's.
    messages.Answer(IDNO);
    // SEC2 has RU0002 while the row holds RU0001, so the question comes, and the answer No leaves
    // RU0001 in place although the security has changed.
    EXPECT_EQ(choose("SEC2"), QStringLiteral("RU0001"));
    EXPECT_EQ(messages.Texts(), QStringList{IsinQuestion()});
    // Yes takes the security's.
    messages.Answer(IDYES);
    // The row still holds RU0001, which is also the ISIN of SEC1. No question comes, the prepared
    // answer is not needed and the count stays at 1.
    EXPECT_EQ(choose("SEC1"), QStringLiteral("RU0001"));
    EXPECT_EQ(messages.Texts().size(), 1);
    // An ISIN that belongs to none of the securities is planted, so the next choice is certain to
    // differ. SEC2 then raises the second question, and Yes replaces RU0009 with RU0002.
    rows.FieldByName(QStringLiteral("baseAssetCode")).SetAsString(QStringLiteral("RU0009"));
    messages.Answer(IDYES);
    EXPECT_EQ(choose("SEC2"), QStringLiteral("RU0002"));
    EXPECT_EQ(messages.Texts().size(), 2);
    // Another one whose ISIN is the row's: nothing asked.
    EXPECT_EQ(choose("SEC3"), QStringLiteral("RU0002"));
    EXPECT_EQ(messages.Texts().size(), 2);
}

// --- scanned copy ---

TEST_F(RpzSharedFramesTest, AReadOnlyScanFrameOffersOnlySaving)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("Q-1"));
    TrpzFrameScanCopyFile frame;
    // The second argument opens the frame read-only. With no scan stored there is nothing to save
    // either, so the three buttons are disabled.
    frame.OpenBodyOrder(docId, true);
    EXPECT_FALSE(frame.btnAdd->isEnabled());
    EXPECT_FALSE(frame.btnDelete->isEnabled());
    EXPECT_FALSE(frame.btnSaveToFile->isEnabled());
    // With a stored scan only saving.
    dialogs.open = PdfFile(QStringLiteral("scan.pdf"));
    // A read-only frame cannot store a scan, so a second, editable one does it. The add handler
    // takes the file from the scripted dialog and UpdateEdit() writes it.
    TrpzFrameScanCopyFile editable;
    editable.OpenBodyOrder(docId, false);
    editable.btnAddClick();
    editable.UpdateEdit();
    // The first frame is opened again to load the scan that was stored in the meantime.
    frame.OpenBodyOrder(docId, true);
    EXPECT_EQ(frame.ScanFileName(), QStringLiteral("scan.pdf"));
    EXPECT_FALSE(frame.btnAdd->isEnabled());
    EXPECT_FALSE(frame.btnDelete->isEnabled());
    EXPECT_TRUE(frame.btnSaveToFile->isEnabled());
    // The handler is called directly, past the disabled button, so it has to refuse by itself: the
    // scan must still be there.
    frame.btnDeleteClick();
    EXPECT_TRUE(frame.HasScan());
    dialogs.save = m_dir.file(QStringLiteral("out.pdf"));
    frame.btnSaveToFileClick();
    QFile saved(dialogs.save);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved file must match the original byte for byte, so neither storing nor loading may
    // alter the content.
    EXPECT_EQ(saved.readAll(), QByteArray("%PDF-1.4 scan of the contract"));
}

TEST_F(RpzSharedFramesTest, AScanAddedAndDeletedBeforeSavingWritesNothing)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("Q-1"));
    // The copied database may already hold files, so the count is compared with its earlier value
    // and not with zero.
    const int filesBefore = Scalar(QStringLiteral("select count(*) from files")).toInt();
    dialogs.open = PdfFile(QStringLiteral("scan.pdf"));
    TrpzFrameScanCopyFile frame;
    frame.OpenBodyOrder(docId, false);
    EXPECT_TRUE(frame.btnAdd->isEnabled());
    frame.btnAddClick();
    EXPECT_TRUE(frame.Modified());
    // One scan at most.
    EXPECT_FALSE(frame.btnAdd->isEnabled());
    EXPECT_TRUE(frame.btnDelete->isEnabled());
    frame.btnDeleteClick();
    // The scan was never stored, so there is no file id to remember for deletion. Removing a
    // stored scan, as in the next test, does leave an id here.
    EXPECT_EQ(frame.DeleteFileIds(), QString());
    // Adding and deleting cancel each other out, so the save must leave neither a file nor a link
    // behind.
    frame.UpdateEdit();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files")).toInt(), filesBefore);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_file where doc_id = %1").arg(docId)).toInt(), 0);
}

TEST_F(RpzSharedFramesTest, ANewScanIsLinkedByItsOwnIdWhileAnotherSessionAddsFiles)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("Q-1"));
    dialogs.open = PdfFile(QStringLiteral("contract.pdf"));
    TrpzFrameScanCopyFile frame;
    frame.OpenBodyOrder(docId, false);
    frame.btnAddClick();
    // Another workstation's file, with a key above any the sequence gives.
    QSqlQuery other(Other());
    // The clause "overriding system value" lets the insert set an identity key by hand. With
    // 900000 present, code that took the highest file_id for its own new file would link other.pdf
    // to this document; the id must come from the frame's own insert.
    ASSERT_TRUE(other.exec(QStringLiteral("insert into files (file_id, file_name, file_type) overriding system value "
                                          "values (900000, 'other.pdf', 'RPZT_SCN')")));
    frame.UpdateEdit();
    // The join goes from the link to the file, so it proves which file was linked and not merely
    // that some link exists.
    EXPECT_EQ(Scalar(QStringLiteral("select f.file_name from doc_file df join files f on f.file_id = df.file_id where "
                                    "df.doc_id = %1 and df.relation_type = 'REPOZIT_FILE'")
                         .arg(docId))
                  .toString(),
              QStringLiteral("contract.pdf"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_file where file_id = 900000")).toInt(), 0);
    // Removed and saved: the link goes.
    frame.OpenBodyOrder(docId, false);
    frame.btnDeleteClick();
    // The frame was opened again, so its scan has a stored id, and the deletion is remembered
    // until UpdateEdit() carries it out.
    EXPECT_FALSE(frame.DeleteFileIds().isEmpty());
    frame.UpdateEdit();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_file where doc_id = %1").arg(docId)).toInt(), 0);
}

// --- deal contents ---

TEST_F(RpzSharedFramesTest, ANewRegistrationStartsWithUnregisteredNumbersAndLocksTheCode)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("Q-1"));
    // The frame is opened without a page, so the action that the parameters frame would publish is
    // set by hand, before the opening that reads it.
    docParams.SetPBNS(QStringLiteral("msgAction"), QStringLiteral("REGI"));
    auto frame = Opened<TrpzFrameDealContents>(docId);
    // No request row exists yet, so NONREF in both fields can only be a default filled in by
    // opening. That is also why the frame counts as modified although nothing was typed.
    EXPECT_EQ(frame->query().FBNS(QStringLiteral("dealUTI")), QStringLiteral("NONREF"));
    EXPECT_EQ(frame->query().FBNS(QStringLiteral("maId")), QStringLiteral("NONREF"));
    EXPECT_TRUE(frame->Checks().CheckIsDefine(QStringLiteral("dealUTI"), ctReadOnly));
    // The rule is checked twice: as declared in the check collection and as applied to the edit
    // itself.
    EXPECT_TRUE(frame->DealUTIEdit->ReadOnly());
    EXPECT_TRUE(frame->Checks().CheckIsDefine(QStringLiteral("maId"), ctRequired));
    EXPECT_FALSE(frame->Checks().CheckIsDefine(QStringLiteral("maRealDate"), ctRequired));
    EXPECT_TRUE(frame->IsModified());
    frame->UpdateEdit();
    EXPECT_EQ(Scalar(QStringLiteral("select dealuti || '/' || maid from rpz_repo_request where doc_id = %1").arg(docId))
                  .toString(),
              QStringLiteral("NONREF/NONREF"));
    // The test enters no date and the field is not required for a registration, yet the stored
    // declaration row must hold one.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rpz_declaration_dtls where doc_id = %1 and marealdate is not "
                                    "null")
                         .arg(docId))
                  .toInt(),
              1);
}

TEST_F(RpzSharedFramesTest, AChangeOfAContractKeepsAFilledCodeAndAgreementReadOnly)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF008"), QStringLiteral("RERE"), QStringLiteral("Q-1"));
    docParams.SetPBNS(QStringLiteral("msgAction"), QStringLiteral("RERE"));
    // The numbers are stored before the frame opens, because the frame declares its checks from
    // the values it loads. Filled numbers become read-only instead of required.
    Exec(QStringLiteral("insert into rpz_repo_request (doc_id, maid, dealuti) values (%1, 'MA-1', 'UTI-1')").arg(docId));
    auto frame = Opened<TrpzFrameDealContents>(docId);
    EXPECT_TRUE(frame->Checks().CheckIsDefine(QStringLiteral("dealUTI"), ctReadOnly));
    EXPECT_TRUE(frame->Checks().CheckIsDefine(QStringLiteral("maId"), ctReadOnly));
    EXPECT_FALSE(frame->Checks().CheckIsDefine(QStringLiteral("dealUTI"), ctRequired));
    // A change of a registered contract needs the date of its information.
    EXPECT_TRUE(frame->Checks().CheckIsDefine(QStringLiteral("maRealDate"), ctRequired));
}

TEST_F(RpzSharedFramesTest, TheEffectiveDateMayEqualButNotPrecedeTheContractsDate)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("RERE"), QStringLiteral("Q-1"));
    docParams.SetPBNS(QStringLiteral("msgAction"), QStringLiteral("RERE"));
    auto frame = Opened<TrpzFrameDealContents>(docId);
    TKVBBatchQuery& info = frame->GeneralInfoQuery();
    // With shift 0 both dates are 10 March and the error must be absent. With shift -1 the
    // effective date is 9 March, one day before the contract, and the error must appear.
    for (const int shift : {0, -1}) {
        info.SetFBN(QStringLiteral("dealDate"), QDateTime(QDate(2026, 3, 10), QTime()));
        info.SetFBN(QStringLiteral("effectiveDate"), QDateTime(QDate(2026, 3, 10).addDays(shift), QTime()));
        info.Post();
        BeginChecking();
        // The result is not looked at, because fields left empty here can report errors of their
        // own; what counts is whether this one text is in the list.
        frame->SyntaxCheck();
        EXPECT_EQ(ErrorTexts().contains(EffectiveDateError()), shift < 0) << shift;
    }
}

TEST_F(RpzSharedFramesTest, TheRegistrationDateFollowsTheContractsCode)
{
    // The registered questionnaire carries the code UTI-7 and the date that the lookup has to
    // find.
    RegisteredQuestionnaire(QStringLiteral("UTI-7"), QStringLiteral("2026-05-06 00:00:00"), QStringLiteral("REGISTERED"),
                            QStringLiteral("RF003"));
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("RERE"), QStringLiteral("Q-1"));
    docParams.SetPBNS(QStringLiteral("msgAction"), QStringLiteral("RERE"));
    auto frame = Opened<TrpzFrameDealContents>(docId);
    // Changing the text is enough to start the lookup; no post or save is needed.
    frame->DealUTIEdit->setText(QStringLiteral("UTI-7"));
    EXPECT_EQ(frame->RegistryDateEdit->Date(), QDate(2026, 5, 6));
    // NONREF stands for no registered contract, so the date found before must be cleared and not
    // left at 6 May.
    frame->DealUTIEdit->setText(QStringLiteral("NONREF"));
    EXPECT_FALSE(frame->RegistryDateEdit->Date().isValid());
}

// --- document parameters ---

TEST_F(RpzSharedFramesTest, WithoutReferenceTheBlockIsHiddenAndTheFrameShorter)
{
    // Both documents are changes of a contract. A registration shows the reference block even
    // without a reference, as the next test checks, so it could not serve as the plain case.
    const int plain = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("RERE"), QStringLiteral("Q-1"));
    const int referring = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("RERE"), QStringLiteral("Q-2"));
    Exec(QStringLiteral("update repozit_docs set ref_doc_num = 'R-1' where doc_id = %1").arg(referring));
    auto withReference = OpenPage(referring);
    auto withoutReference = OpenPage(plain);
    auto* shown = withReference->FindDocumentFrame<TrpzFrameDocParameters>();
    auto* hidden = withoutReference->FindDocumentFrame<TrpzFrameDocParameters>();
    EXPECT_TRUE(shown->ReferenceShown());
    EXPECT_FALSE(hidden->ReferenceShown());
    // Hiding the block has to give its space back to the page, so the preferred height is compared
    // and not just the visibility.
    EXPECT_LT(hidden->sizeHint().height(), shown->sizeHint().height());
    // A given reference: its number required and read-only.
    EXPECT_TRUE(shown->Checks().CheckIsDefine(QStringLiteral("ref_doc_num"), ctRequired));
    EXPECT_TRUE(shown->Checks().CheckIsDefine(QStringLiteral("ref_doc_num"), ctReadOnly));
}

TEST_F(RpzSharedFramesTest, ARegistrationWithoutMasterAgreementRequiresTheReferencedNumber)
{
    // The flag also goes into the document number, so the two questionnaires carry different
    // numbers.
    for (const bool withAgreement : {false, true}) {
        const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"),
                                        QStringLiteral("Q-%1").arg(withAgreement));
        // The agreement is inserted either as a quoted text or as a bare null, so the quotes are
        // part of the argument and not of the statement.
        Exec(QStringLiteral("insert into rpz_repo_request (doc_id, maid, dealuti) values (%1, %2, 'NONREF')")
                 .arg(docId)
                 .arg(withAgreement ? QStringLiteral("'MA-1'") : QStringLiteral("null")));
        auto page = OpenPage(docId);
        auto* parameters = page->FindDocumentFrame<TrpzFrameDocParameters>();
        EXPECT_EQ(parameters->Checks().CheckIsDefine(QStringLiteral("ref_doc_num"), ctRequired), !withAgreement)
            << withAgreement;
        // Declared again (the pages do when the reference changes), nothing doubles.
        const int declared = parameters->Checks().Count();
        parameters->SetReferencedDocumentChecks();
        EXPECT_EQ(parameters->Checks().Count(), declared);
        // The block is shown in both turns: a registration keeps it open, and the agreement
        // decides only whether the number is required.
        EXPECT_TRUE(parameters->ReferenceShown());
    }
}

TEST_F(RpzSharedFramesTest, AnOutgoingNumberAnotherDocumentCarriesIsRefused)
{
    // The apostrophe would end a text literal in SQL, so the lookup for duplicates has to treat
    // the number as a value.
    const int own = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("N'1"));
    auto frame = Opened<TrpzFrameDocParameters>(own);
    BeginChecking();
    frame->SyntaxCheck();
    // The document itself does not count, and the apostrophe does no harm.
    EXPECT_FALSE(ErrorTexts().contains(DuplicateNumberError(QStringLiteral("N'1"))));
    // Another document of any status with the number.
    NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("N'1"), QStringLiteral("REGISTERED"));
    // The frame stays open while the second document is inserted, and it must still find the
    // duplicate. The number is therefore compared with the database at each check and not once on
    // opening.
    BeginChecking();
    EXPECT_FALSE(frame->SyntaxCheck());
    EXPECT_TRUE(ErrorTexts().contains(DuplicateNumberError(QStringLiteral("N'1")))) << ErrorTexts().join('|').toStdString();
}

TEST_F(RpzSharedFramesTest, ThePurposeIsShownAndPublishedButNotEditable)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("RERE"), QStringLiteral("Q-1"));
    auto frame = Opened<TrpzFrameDocParameters>(docId);
    // No page is involved here, so publishing the action must be the work of the frame itself. The
    // deal contents frame depends on that value to choose its checks.
    EXPECT_EQ(docParams.GetPBNS(QStringLiteral("msgAction")), QStringLiteral("RERE"));
    // The box shows the code, a separator and a description. The code and the separator are fixed
    // here and the description is left open.
    EXPECT_TRUE(frame->ActionComboBox->currentText().startsWith(QStringLiteral("RERE - "))) <<
        frame->ActionComboBox->currentText().toStdString();
    EXPECT_TRUE(frame->Checks().CheckIsDefine(QStringLiteral("msgAction"), ctReadOnly));
    // The referenced purpose list starts empty.
    EXPECT_EQ(frame->ReferencedDocumentActionComboBox->itemText(0), QString());
}

TEST_F(RpzSharedFramesTest, AChangedOutgoingNumberIsWrittenToTheDocument)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("Q-1"));
    auto frame = Opened<TrpzFrameDocParameters>(docId);
    // The frame edits one row, but its fields belong to different tables: doc_num to documents and
    // msgSender to repozit_docs. One UpdateEdit() has to write both, so each table is queried
    // below.
    frame->query().SetFBN(QStringLiteral("doc_num"), QStringLiteral("Q-2"));
    frame->query().SetFBN(QStringLiteral("msgSender"), QStringLiteral("SND9"));
    frame->query().Post();
    frame->UpdateEdit();
    EXPECT_EQ(Scalar(QStringLiteral("select doc_num from documents where doc_id = %1").arg(docId)).toString(),
              QStringLiteral("Q-2"));
    EXPECT_EQ(Scalar(QStringLiteral("select msgsender from repozit_docs where doc_id = %1").arg(docId)).toString(),
              QStringLiteral("SND9"));
}

} // namespace
