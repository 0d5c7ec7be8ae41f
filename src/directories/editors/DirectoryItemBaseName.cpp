/*
 * Edits a single base name in a memo bound to the BASE column, with base also serving as the key
 * field. An event filter on the memo keeps the typed name to one line.
 */
#include "directories/editors/DirectoryItemBaseName.h"

#include "directories/editors/SimpleItemEdits.h"
#include "editing/controls/DBControls.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>

TfrmDirectoryItemBaseName::TfrmDirectoryItemBaseName(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemBaseName"));
    setWindowTitle(QStringLiteral("Основание"));
    FKeyFields = QStringLiteral("base");
    auto* grid = new QGridLayout;
    meBaseName = new TDBMemo(pnBody);
    meBaseName->setObjectName(QStringLiteral("meBaseName"));
    meBaseName->SetDataSource(nullptr, QStringLiteral("BASE"));
    // Tab moves to the next control instead of being typed into the name.
    meBaseName->setTabChangesFocus(true);
    meBaseName->setMinimumWidth(360);
    // Four text lines high, so a long name can wrap and stay visible: a line spacing of 16 gives
    // 64.
    meBaseName->setFixedHeight(meBaseName->fontMetrics().lineSpacing() * 4);
    meBaseName->installEventFilter(this);
    AddItemRow(*grid, QStringLiteral("Наименование основания"), meBaseName);
    Body()->addLayout(grid);
    Prepare();
}

TfrmDirectoryItemBaseName::~TfrmDirectoryItemBaseName() = default;

void TfrmDirectoryItemBaseName::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    MarkItemEdits(*this);
}

bool TfrmDirectoryItemBaseName::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == meBaseName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true ends the key press before the memo can insert a line break; Key_Enter is
        // the one on the numeric keypad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return TfrmDirectoryItemBase::eventFilter(watched, event);
}
