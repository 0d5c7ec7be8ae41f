/*
 * Shows the subjects in a grid and the rights of the current one in three tree frames that share
 * one TPermissionsModel. The constructor builds the widgets, opens the model and fills the trees
 * and the grid, but leaves the rights panel hidden. The first showEvent connects the grid to
 * SelectRow and selects the first row; from then on each change of row goes through the model to
 * the frames. Ok saves the model and closes only on success, while done stores the window and
 * splitter positions whatever the result.
 */
#include "mainwindow/admin/PermissionsForm.h"

#include "core/settings/ParamStores.h"
#include "documents/reference/HelpFiles.h"
#include "mainwindow/UnhandledExceptions.h"
#include "mainwindow/admin/RightTreeFrames.h"
#include "mainwindow/admin/RightsModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// kName must stay first: the two keys below are built from it during static initialisation, which
// runs in order of definition within a file. The vertical key becomes
// "frmPermissions.VerticalSplitterPosition".
const QString kName = QStringLiteral("frmPermissions");
const QString kVertical = kName + QStringLiteral(".") + QStringLiteral("VerticalSplitterPosition");
const QString kHorizontal = kName + QStringLiteral(".") + QStringLiteral("HorizontalSplitterPosition");

// The grid's columns from left to right; colCount must stay last, since it gives the number of
// columns and ends the loop over them.
enum TColumn { colType, colName, colCode, colChanges, colCount };

} // namespace

TfrmPermissions::TfrmPermissions(QWidget* parent) : QDialog(parent), m_model(std::make_unique<TPermissionsModel>())
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("Разрешения"));
    resize(1180, 680);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Группы и Пользователи"), left));
    grdSubjects = new QTableWidget(0, colCount, left);
    grdSubjects->setObjectName(QStringLiteral("grdSubjects"));
    grdSubjects->setHorizontalHeaderLabels({QString(), QStringLiteral("Полное имя пользователя или группы"),
                                            QStringLiteral("Код пользователя"), QStringLiteral("Изменение")});
    grdSubjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSubjects->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSubjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSubjects->verticalHeader()->hide();
    grdSubjects->setWordWrap(false);
    leftLayout->addWidget(grdSubjects, 1);

    pnRights = new QWidget(this);
    lbRights = new QLabel(QStringLiteral("Разрешения"), this);
    // The frames take the model by reference, so it has to exist by now; the constructor's
    // initialiser list creates it.
    ActionFrame = new TActionRightTreeFrame(*m_model, pnRights);
    DocFrame = new TDocRightTreeFrame(*m_model, pnRights);
    DictionaryFrame = new TDictionaryRightTreeFrame(*m_model, pnRights);
    btnMore = new QPushButton(QStringLiteral("Дополнительно"), pnRights);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    auto* categories = new QWidget(pnRights);
    auto* categoriesLayout = new QVBoxLayout(categories);
    categoriesLayout->setContentsMargins(0, 0, 0, 0);
    categoriesLayout->addWidget(DocFrame, 1);
    categoriesLayout->addWidget(btnMore, 0, Qt::AlignRight);
    HorizontalSplitter = new QSplitter(Qt::Vertical, pnRights);
    HorizontalSplitter->addWidget(categories);
    HorizontalSplitter->addWidget(DictionaryFrame);
    VerticalSplitter = new QSplitter(Qt::Horizontal, pnRights);
    VerticalSplitter->addWidget(ActionFrame);
    VerticalSplitter->addWidget(HorizontalSplitter);
    auto* rightsLayout = new QVBoxLayout(pnRights);
    rightsLayout->setContentsMargins(0, 0, 0, 0);
    rightsLayout->addWidget(VerticalSplitter);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(lbRights);
    rightLayout->addWidget(pnRights, 1);

    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(left);
    body->addWidget(right);
    body->setStretchFactor(1, 2);
    // The subjects' side as wide as its columns' captions.
    int subjects = 2 * grdSubjects->frameWidth() + grdSubjects->verticalScrollBar()->sizeHint().width();
    // The type column has an empty caption, so it counts with at least the 28 pixels that FillGrid
    // gives it.
    for (int column = 0; column < colCount; ++column)
        subjects += std::max(grdSubjects->horizontalHeader()->sectionSizeHint(column), column == colType ? 28 : 0);
    body->setSizes({subjects, width() - subjects});

    acOK = new QAction(QStringLiteral("OK"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto* btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* btnHelp = new QPushButton(QStringLiteral("Подсказка"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(body, 1);
    layout->addLayout(buttons);

    // The action is the single switch for saving: the button triggers it and copies its enabled
    // state on each change. Code that wants to disable "OK" must therefore set acOK, as a state
    // set on btnOK alone is overwritten at the action's next change.
    connect(acOK, &QAction::triggered, this, [this] { Ok(); });
    connect(acOK, &QAction::changed, this, [this] { btnOK->setEnabled(acOK->isEnabled()); });
    connect(btnOK, &QPushButton::clicked, acOK, &QAction::trigger);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] { RunGuarded([] { ShowHelpFile(QStringLiteral("HELP_PERM")); }); });
    connect(btnMore, &QPushButton::clicked, this, [this] { RunGuarded([this] { DocFrame->ShowDocTypeCodesList(); }); });
    // Category 0 means that no category is selected; the && then stops before CategoryNode is
    // asked for it. Other categories enable the button only when their node is Tuneable.
    connect(DocFrame->RightsTree, &QTreeWidget::currentItemChanged, this, [this] {
        const int category = DocFrame->SelectedCategory();
        btnMore->setEnabled(category != 0 && m_model->CategoryNode(category).Tuneable);
    });

    // The model must be open before the trees and the grid read from it. All steps share one
    // guard, so an exception in Open skips the filling too.
    RunGuarded([this] {
        m_model->Open();
        ActionFrame->BuildDocTree();
        DocFrame->BuildDocTree();
        DictionaryFrame->BuildDocTree();
        FillGrid();
    });
    // Only the window's own rectangle is restored here. The splitters wait for showEvent, when the
    // rights panel has been shown and has a real size.
    RestorePositions();
    lbRights->hide();
    pnRights->hide();
}

// The grid is a child widget and is destroyed by the base class, after m_model is gone. Without
// the disconnect, a change of current cell during that teardown could still call SelectRow and
// reach the destroyed model.
TfrmPermissions::~TfrmPermissions()
{
    grdSubjects->disconnect(this);
}

void TfrmPermissions::SetReadOnly(bool readOnly)
{
    acOK->setEnabled(!readOnly);
    setWindowTitle(readOnly ? QStringLiteral("Разрешения (только чтение)") : QStringLiteral("Разрешения"));
}

// Row i of the grid is entry i of Subjects(), and SelectRow hands the row number back to the
// model, so the grid must not be sorted on its own. A userType of 0 is a group; other values are
// shown as users. The name and code columns get their widths in ResizeColumns.
void TfrmPermissions::FillGrid()
{
    const QList<TSubjectRow>& rows = m_model->Subjects();
    grdSubjects->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto* type = new QTableWidgetItem;
        type->setToolTip(rows[i].userType == 0 ? QStringLiteral("Группа") : QStringLiteral("Пользователь"));
        type->setIcon(style()->standardIcon(rows[i].userType == 0 ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
        grdSubjects->setItem(i, colType, type);
        grdSubjects->setItem(i, colName, new QTableWidgetItem(rows[i].fullName));
        grdSubjects->setItem(i, colCode, new QTableWidgetItem(rows[i].userCode));
        grdSubjects->setItem(i, colChanges, new QTableWidgetItem(rows[i].isChangesAllowed));
    }
    grdSubjects->setColumnWidth(colType, 28);
    grdSubjects->resizeColumnToContents(colChanges);
}

// Shares out what the two fixed columns leave, less 2 spare pixels, between name and code. When
// nothing is left, the widths stay as they are.
void TfrmPermissions::ResizeColumns()
{
    const int rest = grdSubjects->viewport()->width() - grdSubjects->columnWidth(colType)
                     - grdSubjects->columnWidth(colChanges) - 2;
    if (rest <= 0)
        return;
    // A third for the code while the name's caption stays whole, never less
    // than the code's caption; the name takes the rest.
    const QHeaderView* header = grdSubjects->horizontalHeader();
    // With captions of 250 for the name and 120 for the code, a rest of 600 gives the code
    // min(200, 350) = 200 and the name 400. A rest of 330 gives min(110, 80) = 80, raised to 120,
    // and the name gets 210.
    const int code = std::max(header->sectionSizeHint(colCode), std::min(rest / 3, rest - header->sectionSizeHint(colName)));
    grdSubjects->setColumnWidth(colName, rest - code);
    grdSubjects->setColumnWidth(colCode, code);
}

// The model switches first, because the frames read the subject from it. If it then has no current
// subject, the rights side is hidden instead of showing the previous subject's rights.
void TfrmPermissions::SelectRow(int row)
{
    m_model->SelectSubject(row);
    if (!m_model->Current()) {
        lbRights->hide();
        pnRights->hide();
        return;
    }
    for (TBaseRightTreeFrame* frame :
         std::initializer_list<TBaseRightTreeFrame*>{ActionFrame, DocFrame, DictionaryFrame}) {
        // The trees are built once and reused for each subject, so the selection made for the
        // previous one is dropped before the new rights are shown.
        frame->RightsTree->clearSelection();
        frame->RightsTree->setCurrentItem(nullptr);
        frame->SetDefaultGroup(m_model->DefaultGroup());
        frame->ShowSubject();
    }
    // No category is current after the loop, so there is nothing "Дополнительно" could open until
    // the user picks one.
    btnMore->setEnabled(false);
    lbRights->show();
    pnRights->show();
}

// The setup runs on the first show only; m_attached keeps later shows from connecting the grid
// twice and from jumping back to the first row.
void TfrmPermissions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_attached)
        return;
    m_attached = true;
    connect(grdSubjects, &QTableWidget::currentCellChanged, this,
            [this](int row) { RunGuarded([&] { SelectRow(row); }); });
    if (grdSubjects->rowCount() > 0) {
        // Normally this emits currentCellChanged and so runs SelectRow. If the cell was already
        // current no signal comes, and the check of Current() below loads the first row directly.
        grdSubjects->setCurrentCell(0, colName);
        if (!m_model->Current())
            RunGuarded([this] { SelectRow(0); });
    }
    // The splitters are laid out once the rights panel shows.
    RestoreSplitters();
    ResizeColumns();
}

void TfrmPermissions::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ResizeColumns();
}

// Right and Bottom lie just past the window, as StorePositions writes them: Left 100 and Right
// 1280 give a width of 1180. Without a stored position, or when reading throws, the size set in
// the constructor remains.
void TfrmPermissions::RestorePositions()
{
    try {
        TWindowPositionStore store(kName);
        store.ReadData();
        if (store.PositionStored()) {
            const TRect r = store.WindowPosition();
            setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        }
    } catch (const std::exception&) {
    }
}

// A stored position counts only if it lies strictly between 0 and the splitter's present size; 0
// is also the default for a missing value. With a width of 800, a handle of 5 and a stored 300,
// the parts become 300 and 495.
void TfrmPermissions::RestoreSplitters()
{
    try {
        const TWindowPositionStore store(kName);
        // Applies pending layout changes now, so that the sizes read below are not those from
        // before the panel was shown.
        if (layout())
            layout()->activate();
        const int vertical = store.GetPBNID(kVertical, 0);
        const int width = VerticalSplitter->width();
        if (vertical > 0 && vertical < width)
            VerticalSplitter->setSizes({vertical, width - vertical - VerticalSplitter->handleWidth()});
        const int horizontal = store.GetPBNID(kHorizontal, 0);
        const int height = HorizontalSplitter->height();
        if (horizontal > 0 && horizontal < height)
            HorizontalSplitter->setSizes({horizontal, height - horizontal - HorizontalSplitter->handleWidth()});
    } catch (const std::exception&) {
    }
}

// Failures are swallowed, so that a position that cannot be stored never keeps the window from
// closing.
void TfrmPermissions::StorePositions()
{
    try {
        TWindowPositionStore store(kName);
        const QRect g = geometry();
        // Uses left plus width because QRect::right() is one less; with it the window would shrink
        // by a pixel at each opening.
        store.SetWindowPosition({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
        store.WriteData();
        store.SetPBNI(kVertical, ActionFrame->width());
        store.SetPBNI(kHorizontal, HorizontalSplitter->sizes().value(0));
        store.UpdateFile();
    } catch (const std::exception&) {
    }
}

// The flag is set only after Save has returned. If Save throws, the window stays open with the
// changes still in the model, and the user can try again or cancel.
void TfrmPermissions::Ok()
{
    bool saved = false;
    RunGuarded([&] {
        m_model->Save();
        saved = true;
    });
    if (saved)
        done(QDialog::Accepted);
}

// QDialog's accept, reject and close button all end here, so the positions are stored after a
// cancel too. They are read before the base call hides the window.
void TfrmPermissions::done(int result)
{
    StorePositions();
    QDialog::done(result);
}

void ShowPermissions(bool readOnly, QWidget* parent)
{
    TfrmPermissions form(parent);
    form.SetReadOnly(readOnly);
    form.exec();
}
