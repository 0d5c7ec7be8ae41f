// The directory of owners as a user meets it through InstallProgram(): the
// main window's directory command opens it, an owner is edited, his
// questionnaire carries the issuer's additional information and warns of
// another owner with the same OGRN, and the change is saved all the same.
//
// The directory window runs through the dialog runner; the owner's editor and
// his questionnaire are modal windows of their own (QDialog::exec), each
// answered by a timer queued just before the click that opens it, so the timer
// fires inside that window's own event loop.
#include "ProgramWalkSupport.h"

#include "coreui/DialogRunner.h"
#include "directories/items/OwnerAnket.h"
#include "directories/items/OwnerListItem.h"
#include "directories/requisites/PersonRegDocs.h"
#include "editing/controls/FilteredGrid.h"
#include "directories/window/DirectoryForm.h"
#include "editing/controls/DataSource.h"
#include "core/data/DataSet.h"
#include "editing/forms/FrameBaseTypeF.h"

#include <QAbstractItemModel>
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>

#include <functional>

namespace {

class OwnerDirectoryWalk : public ProgramWalk
{
protected:
    // The modal window now shown as the type; a wrong one is hidden, which
    // ends its event loop, so that the walk never waits on a window.
    template <class Form>
    Form* Shown(const char* what)
    {
        QWidget* modal = QApplication::activeModalWidget();
        auto* form = dynamic_cast<Form*>(modal);
        if (!form) {
            ADD_FAILURE() << what << " is not shown";
            if (modal)
                modal->hide();
        }
        return form;
    }

    // Clicks OK; a window that stays (a refused check) is hidden.
    static void Close(QDialog& dialog, QPushButton* ok)
    {
        ok->click();
        if (dialog.isVisible()) {
            ADD_FAILURE() << dialog.windowTitle().toStdString() << " stayed open";
            dialog.hide();
        }
    }

    // Edits the directory's current owner: his editor opens his questionnaire,
    // the step changes it, and both are confirmed. The details of the
    // questionnaire's check (its errors and warnings) are answered with the
    // default, which goes on without correcting; they are returned.
    QString EditCurrentOwner(TfrmDirectory& form, const std::function<void(TfrmOwnerAnketJItem&)>& change)
    {
        QString details;
        const auto anketStep = [&] {
            auto* anket = Shown<TfrmOwnerAnketJItem>("the legal entity's questionnaire");
            if (!anket)
                return;
            change(*anket);
            const size_t before = messages.Messages().size();
            Close(*anket, anket->btOk);
            if (messages.Messages().size() > before)
                details = messages.Messages()[before].details;
        };
        const auto editorStep = [&] {
            auto* editor = Shown<TfrmOwnerListItem>("the owner's editor");
            if (!editor)
                return;
            QTimer::singleShot(0, anketStep);
            editor->btAnket->click();
            Close(*editor, editor->btOk);
        };
        QTimer::singleShot(0, editorStep);
        form.btEdit->click();
        return details;
    }

    // What the directory's grid shows in the column of the caption on the
    // owner's line.
    static QString GridText(TfrmDirectory& form, const QString& code, const QString& caption)
    {
        const QAbstractItemModel* model = form.grdDirectory->model();
        int codeColumn = -1, column = -1;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString header = model->headerData(c, Qt::Horizontal).toString();
            if (header == QStringLiteral("Код клиента"))
                codeColumn = c;
            if (header == caption)
                column = c;
        }
        for (int row = 0; row < model->rowCount() && codeColumn >= 0 && column >= 0; ++row)
            if (model->index(row, codeColumn).data().toString() == code)
                return model->index(row, column).data().toString();
        return QStringLiteral("<no line>");
    }
};

TEST_F(OwnerDirectoryWalk, AnOwnerEditedInTheDirectoryShowsTheIssuerFrameAndTheDuplicateOgrnWarning)
{
    Exec(QStringLiteral("insert into rd_owner_list (owner_list_id, person_code, name, short_name, person_type, "
                        "tax_category, inn, ogrn, state) values "
                        "(9401, 'ZD1', 'ООО Первое', 'Первое', 'LEGL', '7', '7701000011', '1027700000011', 'A'), "
                        "(9402, 'ZD2', 'ООО Второе', 'Второе', 'LEGL', '7', '7701000022', '1027700000022', 'A')"));
    const QString warning = QStringLiteral("У клиента \"ООО Первое\", [ZD1] совпадает ОГРН с  клиентом \"ООО Второе\", [ZD2], "
                                           "это допускается при заведении новой анкеты клиента для каждого счета");
    QStringList seen;
    QString errorDetails;
    Walk([&](TfrmMain& window) {
        const auto anketStep = [&] {
            auto* anket = Shown<TfrmOwnerAnketJItem>("the legal entity's questionnaire");
            if (!anket)
                return;
            seen << anket->windowTitle();
            EXPECT_NE(anket->FrameDornel, nullptr);
            if (anket->FrameDornel) {
                EXPECT_TRUE(anket->FrameDornel->isVisibleTo(anket));
                auto* box = anket->FrameDornel->findChild<QGroupBox*>();
                seen << (box ? box->title() : QStringLiteral("no group"));
                const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
                if (!folder.isEmpty()) {
                    anket->grab().save(folder + QStringLiteral("/owner-questionnaire.png"));
                    anket->FrameDornel->grab().save(folder + QStringLiteral("/owner-issuer-frame.png"));
                }
            }
            anket->DataSource()->DataSet()->FieldByName(QStringLiteral("ogrn")).SetAsString(
                QStringLiteral("1027700000022"));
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
        ScopedDialogRunner runner([&](QDialog& dialog) {
            auto* form = dynamic_cast<TfrmDirectory*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            seen << form->windowTitle();
            EXPECT_TRUE(form->DataSet()->Locate(QStringLiteral("person_code"), QStringLiteral("ZD1")));
            QTimer::singleShot(0, editorStep);
            form->btEdit->click();
            form->btOk->click();
            return form->result();
        });
        Trigger(window, "acDirOwnerList");
    });
    ASSERT_GE(seen.size(), 4) << seen.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(seen.at(3), QStringLiteral("Дополнительная информация для акций ОАО \"Дорнел\" "));
    EXPECT_TRUE(errorDetails.contains(warning)) << errorDetails.toStdString();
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
            shown << GridText(*form, QStringLiteral("ZD2"), QStringLiteral("Номер документа"))
                  << GridText(*form, QStringLiteral("ZD2"), QStringLiteral("Дата выдачи"));
            EXPECT_TRUE(form->DataSet()->Locate(QStringLiteral("person_code"), QStringLiteral("ZD2")));
            EditCurrentOwner(*form, [](TfrmOwnerAnketJItem& anket) {
                anket.DataSource()->DataSet()->FieldByName(QStringLiteral("ogrn")).SetAsString(
                    QStringLiteral("1027700000099"));
                TDataSet& docs = *anket.frmPersonRegDocs->ds()->DataSet();
                docs.Edit();
                docs.FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("1027700000099"));
                docs.Post();
            });
            shown << GridText(*form, QStringLiteral("ZD2"), QStringLiteral("Номер документа"));
            EXPECT_TRUE(form->DataSet()->Locate(QStringLiteral("person_code"), QStringLiteral("ZD1")));
            details = EditCurrentOwner(*form, [](TfrmOwnerAnketJItem& anket) {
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
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(ogrn, ',' order by owner_list_id) from rd_owner_list where "
                                    "owner_list_id in (9401, 9402)"))
                  .toString(),
              QStringLiteral("1027700000099,1027700000099"));
    EXPECT_EQ(Scalar(QStringLiteral("select doc_num from person_reg_docs where person_reg_doc_id = 9411")).toString(),
              QStringLiteral("1027700000099"));
}

} // namespace
