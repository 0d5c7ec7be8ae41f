/*
 * Puts a TDirectory on a grid inside a plain widget and passes the window's commands on to it, so
 * tests can drive a plug-in directly. Construction sets the read-only flag, asks for the columns,
 * attaches the dataset and takes the caption; Show then hands over the form and lets the plug-in
 * decide. The commands check the read-only flag first, and editing and deleting pass key 0.
 */
#pragma once

#include "core/MsgDialogs.h"
#include "directories/items/Plugin.h"
#include "editing/controls/FilteredGrid.h"

#include <QWidget>

#include <memory>

// The directory window's dealings with a plug-in directory, without the
// window: the calling order and the commands' refusals and confirmations.
class TPluginTestHost
{
public:
    // The directory is kept by reference and has to outlive the host.
    explicit TPluginTestHost(TDirectory& directory, bool readOnly = false) : m_directory(directory)
    {
        form.resize(800, 400);
        grid = new TFiltereddxDBGrid(&form);
        // Column widths are shares of the grid's width, so the size is set before any column is
        // asked for.
        grid->resize(600, 300);
        m_directory.SetReadOnly(readOnly);
        m_readOnly = readOnly;
        m_directory.AddColumnToGrid(grid);
        grid->SetDataSet(m_directory.GetDataSet());
        m_directory.ShowColumns(grid);
        caption = m_directory.GetName();
        form.setWindowTitle(caption);
    }

    // The window's showing: False when the plug-in kept it from showing.
    bool Show()
    {
        // Set before the event, so the plug-in can already reach its form while it decides.
        m_directory.DirectoryForm = &form;
        shown = m_directory.OnShowEvent();
        return shown;
    }

    bool Add()
    {
        if (Refused())
            return false;
        return m_directory.AddItem();
    }
    bool Edit()
    {
        if (Refused())
            return false;
        return m_directory.EditItem(0);
    }
    bool Delete()
    {
        // The refusal comes first, so a read-only window warns even over an empty list.
        if (Refused() || m_directory.IsEmpty())
            return false;
        if (!MsgYesNo(QStringLiteral("Вы уверены, что хотите удалить элемент справочника?")))
            return false;
        const bool deleted = m_directory.DeleteItem(0);
        modified = true;
        return deleted;
    }

    QWidget form;
    TFiltereddxDBGrid* grid = nullptr;
    QString caption;
    bool shown = false;
    bool modified = false;

private:
    bool Refused()
    {
        if (!m_readOnly)
            return false;
        MsgWarning(QStringLiteral("У Вас нет прав для совершения этой операции."));
        return true;
    }

    TDirectory& m_directory;
    bool m_readOnly = false;
};
