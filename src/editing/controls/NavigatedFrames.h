#pragma once

// The layout of the pages whose blocks are reached from a tree: the navigator
// on the left of a splitter, and on the right a scroll box in which the
// blocks' frames stand one under another above a stretch.
class QLayout;
class QScrollArea;
class QSplitter;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

struct TNavigatedFrames
{
    QSplitter* Splitter = nullptr;
    QTreeWidget* NavigatorTreeView = nullptr;
    QScrollArea* FrameScrollBox = nullptr;
    QWidget* FramesHolder = nullptr;
    QVBoxLayout* FramesLayout = nullptr;
};

// Builds the layout on panel, added to layout, with the navigator treeWidth wide.
TNavigatedFrames BuildNavigatedFrames(QWidget* panel, QLayout* layout, int treeWidth);
