#pragma once
// What a screen reader sees of a navigation tree view: the view places and paints its rows itself,
// so Qt's own item-view accessibility (which reads QTreeView's row items) would find none. Through
// the factory installed here the view offers a tree of the rows it shows, one column wide: each
// row's text, whether it is selected, current or focused, whether it opens and is open, its place
// on screen, and a press (the click) and a toggle (open or close). Nothing is built until a reader
// asks; the view tells its events only while a reader listens (QAccessible::isActive()).

namespace editor {

// Installs the factory once; every NavTreeView does it when it is made.
void InstallNavTreeAccessibility();

} // namespace editor
