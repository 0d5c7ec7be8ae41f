#pragma once

// The steps a user takes in the directory of owners, shared by the tests that
// walk it through the program: the owner's editor and his questionnaire are
// modal windows of their own (QDialog::exec), each answered by a timer queued
// just before the click that opens it, so the timer fires inside that
// window's own event loop.
#include "core/MsgDialogs.h"
#include "directories/items/OwnerAnket.h"
#include "directories/items/OwnerListItem.h"
#include "directories/window/DirectoryForm.h"
#include "editing/controls/FilteredGrid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace ownerdirsteps {

// The modal window now shown as the type; a wrong one is hidden, which ends
// its event loop, so that the walk never waits on a window.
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
inline void Close(QDialog& dialog, QPushButton* ok)
{
    ok->click();
    if (dialog.isVisible()) {
        ADD_FAILURE() << dialog.windowTitle().toStdString() << " stayed open";
        dialog.hide();
    }
}

// Edits the directory's current owner, a legal entity: his editor opens his
// questionnaire, the step changes it, and both are confirmed. The details of
// the questionnaire's check (its errors and warnings) are answered with the
// default, which goes on without correcting; they are returned.
inline QString EditCurrentOwner(TfrmDirectory& form, const RecordingMessageService& messages,
                                const std::function<void(TfrmOwnerAnketJItem&)>& change)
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
inline QString GridText(TfrmDirectory& form, const QString& code, const QString& caption)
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

} // namespace ownerdirsteps
