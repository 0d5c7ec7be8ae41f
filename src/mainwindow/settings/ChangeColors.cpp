/*
 * Lets the user give document states their own colours and stores them as "code=number" lines in
 * the user's properties. Fill loads the states and matches each with its line, and EditRow changes
 * the number held in a hidden column of the tree. Nothing is stored until accept, which merges the
 * rows into the lines with ApplyStateColours and writes them with SaveCustomColors. An empty
 * number means that the state has no colour of its own.
 */
#include "mainwindow/settings/ChangeColors.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "mainwindow/status/StatusColors.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Only the description column is shown. The hidden colour and code columns hold the row's data,
// which States reads back.
enum { colDescription, colButton, colColour, colCode };

} // namespace

QString ColourNumber(const QColor& colour)
{
    // Red is the lowest byte: red 255, green 128, blue 0 give 255 + 128 * 256 = 33023. White
    // returns an empty string, so choosing it removes the state's own colour.
    const int value = colour.red() | (colour.green() << 8) | (colour.blue() << 16);
    return value == 0xFFFFFF ? QString() : QString::number(value);
}

QColor ColourOfNumber(const QString& number)
{
    bool ok = false;
    const int value = number.toInt(&ok);
    // Empty or non-numeric text fails the conversion and gives an invalid colour, which callers
    // must test for.
    return ok ? TStatusColors::FromColorInteger(value) : QColor();
}

QStringList ApplyStateColours(QStringList lines, const QList<TStateColour>& states)
{
    // Lines whose code is not among the states are kept as they are. From "A=255" and "B=0", a
    // state A with an empty colour leaves "B=0", and a new state C with 128 adds "C=128" at the
    // end.
    for (const TStateColour& state : states) {
        int at = -1;
        for (int i = 0; i < lines.size() && at < 0; ++i)
            if (lines.at(i).section(QLatin1Char('='), 0, 0).compare(state.code, Qt::CaseInsensitive) == 0)
                at = i;
        if (state.colour.isEmpty()) {
            if (at >= 0)
                lines.removeAt(at);
        } else if (at >= 0) {
            lines[at] = state.code + QLatin1Char('=') + state.colour;
        } else {
            lines << state.code + QLatin1Char('=') + state.colour;
        }
    }
    return lines;
}

void SaveCustomColors(int userId, const QStringList& lines)
{
    // The lines are stored as one text with blanks between them: "A=255" and "B=0" become "A=255
    // B=0". Carriage returns go first, so that a Windows line end leaves a single blank.
    QString text = lines.join(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int count = GetParamValue(QStringLiteral("Select count(*) as cnt from user_props where user_id = :P0 and "
                                                   "prop_name = 'CUSTOMCOLORS'"),
                                    {userId}, {ftInteger})
                          .toInt();
    // The two statements number their parameters differently: the text is P0 in the update and P1
    // in the insert, so values and types must be swapped together.
    if (count > 0)
        ExecParamSQL(QStringLiteral("update user_props set prop_data = :P0 where user_id = :P1 and "
                                    "prop_name = 'CUSTOMCOLORS'"),
                     {text, userId}, {ftMemo, ftInteger});
    else
        ExecParamSQL(QStringLiteral("insert into user_props (user_id, prop_name, prop_data) values(:P0, "
                                    "'CUSTOMCOLORS', :P1)"),
                     {userId, text}, {ftInteger, ftMemo});
}

TChangeColorsForm::TChangeColorsForm(const QStringList& lines, QWidget* parent)
    : QDialog(parent)
    , FLines(lines)
{
    setObjectName(QStringLiteral("ChangeColorsForm"));
    setWindowTitle(QStringLiteral("Настройка цветов"));
    auto* layout = new QVBoxLayout(this);
    tlStates = new QTreeWidget(this);
    tlStates->setObjectName(QStringLiteral("tlStates"));
    tlStates->setRootIsDecorated(false);
    tlStates->setHeaderLabels({QStringLiteral("Состояние документа\nДважды щелкните, чтобы изменить цвет"),
                               QStringLiteral("Цвет"), QString(), QString()});
    for (const int hidden : {colButton, colColour, colCode})
        tlStates->setColumnHidden(hidden, true);
    layout->addWidget(tlStates);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tlStates, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { EditRow(item); });
    // Kept as a replaceable function. A cancelled colour dialog returns an invalid colour, which
    // becomes nullopt so that the row stays unchanged.
    ChooseColour = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, this);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    };
    Fill();
    resize(420, 480);
}

std::optional<QStringList> TChangeColorsForm::Execute(const QStringList& lines, QWidget* parent)
{
    TChangeColorsForm form(lines, parent);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    // The lines returned are the merged ones, since accept has already updated and saved them; a
    // cancelled dialog gives nullopt.
    return form.Lines();
}

void TChangeColorsForm::Fill()
{
    // Only states with a non-zero filtered value are offered, in the order of their descriptions.
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
        QStringLiteral("Select doc_status, description\nfrom doc_status\nwhere filtered <> 0\norder by description"), {});
    for (query->First(); !query->Eof(); query->Next()) {
        const QString code = query->FBNS(QStringLiteral("doc_status")).trimmed();
        auto* item = new QTreeWidgetItem(tlStates);
        item->setText(colDescription, query->FBNS(QStringLiteral("description")));
        item->setText(colCode, code);
        for (const QString& line : FLines)
            if (line.section(QLatin1Char('='), 0, 0).compare(code, Qt::CaseInsensitive) == 0)
                item->setText(colColour, line.section(QLatin1Char('='), 1));
        Paint(item);
    }
}

void TChangeColorsForm::Paint(QTreeWidgetItem* item)
{
    // An unreadable number is drawn without colour.
    const QColor colour = ColourOfNumber(item->text(colColour));
    // An empty brush clears a background painted earlier, which is needed after white has been
    // chosen.
    item->setBackground(colDescription, colour.isValid() ? QBrush(colour) : QBrush());
}

void TChangeColorsForm::EditRow(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // A state without a readable number starts the choice from the window colour.
    QColor initial = ColourOfNumber(item->text(colColour));
    if (!initial.isValid())
        initial = TStatusColors::WindowColor();
    const std::optional<QColor> chosen = ChooseColour(initial);
    if (!chosen)
        return;
    item->setText(colColour, ColourNumber(*chosen));
    Paint(item);
}

QList<TStateColour> TChangeColorsForm::States() const
{
    QList<TStateColour> states;
    for (int i = 0; i < tlStates->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tlStates->topLevelItem(i);
        states << TStateColour{item->text(colCode), item->text(colDescription), item->text(colColour)};
    }
    return states;
}

void TChangeColorsForm::accept()
{
    // The merge and the save come before the base call, so if saving throws, the dialog is not
    // accepted and stays open.
    FLines = ApplyStateColours(FLines, States());
    SaveCustomColors(ParamStore()->GetPBNID(QStringLiteral("UserID"), 0), FLines);
    QDialog::accept();
}
