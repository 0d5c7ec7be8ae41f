// The directory of owners as a user meets it through InstallProgram(): the
// main window's directory command opens it, an owner is edited, his
// questionnaire carries the issuer's additional information and warns of
// another owner with the same OGRN, and the change is saved all the same.
#include "ProgramWalkSupport.h"

#include "OwnerDirectorySteps.h"

#include "core/data/DataSet.h"
#include "coreui/DialogRunner.h"
#include "directories/requisites/PersonRegDocs.h"
#include "editing/controls/DataSource.h"
#include "editing/forms/FrameBaseTypeF.h"

#include <QGroupBox>

namespace {

using namespace ownerdirsteps;

// Walks through nested windows by scripting each one from a lambda: the directory is handled by
// the dialog runner, and the editor and the questionnaire by queued timers. Rows are inserted with
// Exec before Walk starts. The lambdas gather titles, grid texts and message details in captured
// locals, which are checked once the walk is over, together with what Scalar reads back from the
// database. The two tests differ in where the compared OGRN stands: already in the table in the
// first, and only in the unsaved directory in the second.
class OwnerDirectoryWalk : public ProgramWalk
{
};

TEST_F(OwnerDirectoryWalk, AnOwnerEditedInTheDirectoryShowsTheIssuerFrameAndTheDuplicateOgrnWarning)
{
    // The two OGRNs differ at the start, so the duplicate can only come from the edit made in the
    // questionnaire.
    Exec(QStringLiteral("insert into rd_owner_list (owner_list_id, person_code, name, short_name, person_type, "
                        "tax_category, inn, ogrn, state) values "
                        "(9401, 'ZD1', 'ООО Первое', 'Первое', 'LEGL', '7', '7701000011', '1027700000011', 'A'), "
                        "(9402, 'ZD2', 'ООО Второе', 'Второе', 'LEGL', '7', '7701000022', '1027700000022', 'A')"));
    // The text is matched literally, including the two spaces before "клиентом"; the edited owner
    // is named first and the one he collides with second.
    const QString warning = QStringLiteral("У клиента \"ООО Первое\", [ZD1] совпадает ОГРН с  клиентом \"ООО Второе\", [ZD2], "
                                           "это допускается при заведении новой анкеты клиента для каждого счета");
    // Filled in the order the windows open: 0 the directory, 1 the editor, 2 the questionnaire, 3
    // the issuer frame's group.
    QStringList seen;
    QString errorDetails;
    Walk([&](TfrmMain& window) {
        const auto anketStep = [&] {
            auto* anket = Shown<TfrmOwnerAnketJItem>("the legal entity's questionnaire");
            if (!anket)
                return;
            seen << anket->windowTitle();
            EXPECT_NE(anket->FrameDornel, nullptr);
            // EXPECT_NE records a null frame but does not stop the lambda, so the pointer is
            // tested again before it is used.
            if (anket->FrameDornel) {
                EXPECT_TRUE(anket->FrameDornel->isVisibleTo(anket));
                auto* box = anket->FrameDornel->findChild<QGroupBox*>();
                // The placeholder keeps index 3 filled, so a frame without a group fails on the
                // title comparison with a readable text.
                seen << (box ? box->title() : QStringLiteral("no group"));
                // Pictures are saved only when the variable names a folder; unset, it reads as
                // empty and the walk runs without them.
                const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
                if (!folder.isEmpty()) {
                    anket->grab().save(folder + QStringLiteral("/owner-questionnaire.png"));
                    anket->FrameDornel->grab().save(folder + QStringLiteral("/owner-issuer-frame.png"));
                }
            }
            // This is ZD2's number, given to ZD1 through the questionnaire's dataset.
            anket->DataSource()->DataSet()->FieldByName(QStringLiteral("ogrn")).SetAsString(
                QStringLiteral("1027700000022"));
            // Messages from earlier steps stay in the list, so the count taken here is the index
            // of the first one Close adds: with 2 already there, the new one is Messages()[2].
            const size_t before = messages.Messages().size();
            Close(*anket, anket->btOk);
            // The check's errors come in one box whose lines are the errors;
            // its default answer goes on without correcting.
            if (messages.Messages().size() > before)
                errorDetails = messages.Messages()[before].details;
        };
        const auto editorStep = [&] {
            auto* editor = Shown<TfrmOwnerListItem>("the owner's editor");
            if (!editor)
                return;
            seen << editor->windowTitle();
            QTimer::singleShot(0, anketStep);
            editor->btAnket->click();
            Close(*editor, editor->btOk);
        };
        // Set up before the command is triggered, since the directory opens inside Trigger. A
        // dialog of another type is answered with Rejected, so it cannot hold up the walk.
        ScopedDialogRunner runner([&](QDialog& dialog) {
            auto* form = dynamic_cast<TfrmDirectory*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            seen << form->windowTitle();
            // Locate moves the directory to ZD1, which makes him the owner btEdit opens.
            EXPECT_TRUE(form->DataSet()->Locate(QStringLiteral("person_code"), QStringLiteral("ZD1")));
            QTimer::singleShot(0, editorStep);
            form->btEdit->click();
            // btEdit's click returns only after the editor and the questionnaire inside it are
            // closed, so the directory is confirmed last.
            form->btOk->click();
            return form->result();
        });
        Trigger(window, "acDirOwnerList");
    });
    // Stops the test if a window was missed, because at(3) on a shorter list is out of range.
    ASSERT_GE(seen.size(), 4) << seen.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(seen.at(3), QStringLiteral("Дополнительная информация для акций ОАО \"Дорнел\" "));
    EXPECT_TRUE(errorDetails.contains(warning)) << errorDetails.toStdString();
    // Shows that the warning did not block the save: 9401 now holds the same OGRN as 9402.
    EXPECT_EQ(Scalar(QStringLiteral("select ogrn from rd_owner_list where owner_list_id = 9401")).toString(),
              QStringLiteral("1027700000022"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from locks")).toInt(), 0) << "the lock is left";
}

// The directory keeps its owners as they are being edited: an owner whose
// questionnaire is confirmed shows his new first document in the grid at once,
// and his new OGRN is what the next owner is compared with, all before the
// directory is saved.
TEST_F(OwnerDirectoryWalk, AConfirmedOwnerIsShownAndComparedWithHisNewRequisitesBeforeTheDirectoryIsSaved)
{
    // Only ZD2 gets a document, tied to him by person_id 9402, so the grid has a number and a date
    // to show for him.
    Exec(QStringLiteral("insert into rd_owner_list (owner_list_id, person_code, name, short_name, person_type, "
                        "tax_category, inn, ogrn, state) values "
                        "(9401, 'ZD1', 'ООО Первое', 'Первое', 'LEGL', '7', '7701000011', '1027700000011', 'A'), "
                        "(9402, 'ZD2', 'ООО Второе', 'Второе', 'LEGL', '7', '7701000022', '1027700000022', 'A'); "
                        "insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_num, "
                        "doc_date) values (9411, 9402, 'DO', 'OGRN', '1027700000022', '2002-07-01')"));
    const QString warning = QStringLiteral("У клиента \"ООО Первое\", [ZD1] совпадает ОГРН с  клиентом \"ООО Второе\", "
                                           "[ZD2], это допускается при заведении новой анкеты клиента для каждого счета");
    QStringList shown;
    QString details;
    Walk([&](TfrmMain& window) {
        ScopedDialogRunner runner([&](QDialog& dialog) {
            auto* form = dynamic_cast<TfrmDirectory*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            // GridText finds the line by client code and leaves the dataset's current record
            // alone, so these reads do not depend on the Locate below.
            shown << GridText(*form, QStringLiteral("ZD2"), QStringLiteral("Номер документа"))
                  << GridText(*form, QStringLiteral("ZD2"), QStringLiteral("Дата выдачи"));
            EXPECT_TRUE(form->DataSet()->Locate(QStringLiteral("person_code"), QStringLiteral("ZD2")));
            // The returned details are not kept: the new number belongs to no other owner yet.
            EditCurrentOwner(*form, messages, [](TfrmOwnerAnketJItem& anket) {
                anket.DataSource()->DataSet()->FieldByName(QStringLiteral("ogrn")).SetAsString(
                    QStringLiteral("1027700000099"));
                // The number is kept twice, in the owner's own field and in his document row; the
                // warning compares the first and the grid shows the second, so both are changed.
                // The document row needs Edit before the assignment and Post after it.
                TDataSet& docs = *anket.frmPersonRegDocs->ds()->DataSet();
                docs.Edit();
                docs.FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("1027700000099"));
                docs.Post();
            });
            // Read before btOk, so the new number comes from the directory's own data and not from
            // a saved row.
            shown << GridText(*form, QStringLiteral("ZD2"), QStringLiteral("Номер документа"));
            if (const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR"); !folder.isEmpty())
                form->grab().save(folder + QStringLiteral("/owner-directory.png"));
            EXPECT_TRUE(form->DataSet()->Locate(QStringLiteral("person_code"), QStringLiteral("ZD1")));
            // The table still holds 1027700000022 for ZD2 here, so a warning about 1027700000099
            // can only come from his unsaved edit.
            details = EditCurrentOwner(*form, messages, [](TfrmOwnerAnketJItem& anket) {
                anket.DataSource()->DataSet()->FieldByName(QStringLiteral("ogrn")).SetAsString(
                    QStringLiteral("1027700000099"));
            });
            form->btOk->click();
            return form->result();
        });
        Trigger(window, "acDirOwnerList");
    });
    EXPECT_EQ(shown, (QStringList{QStringLiteral("1027700000022"), QStringLiteral("01.07.2002"),
                                  QStringLiteral("1027700000099")}));
    EXPECT_TRUE(details.contains(warning)) << details.toStdString();
    // Ordered by id, so the first number is ZD1's and the second ZD2's.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(ogrn, ',' order by owner_list_id) from rd_owner_list where "
                                    "owner_list_id in (9401, 9402)"))
                  .toString(),
              QStringLiteral("1027700000099,1027700000099"));
    EXPECT_EQ(Scalar(QStringLiteral("select doc_num from person_reg_docs where person_reg_doc_id = 9411")).toString(),
              QStringLiteral("1027700000099"));
}

} // namespace
