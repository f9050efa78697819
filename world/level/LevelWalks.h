/*
 * Visits list elements while the walk's cursor to the next node stays registered, so UnlinkNode
 * can move that cursor past a node before the node leaves the list.
 */
#pragma once

// The level's walks over its own lists, for the level's bodies only.

#include "world/level/Level.h"

template <class T, class Visit> void Level::Walk(PointerList<T>& list, Walks<T>& walks, Visit visit)
{
    Node<T>* next = list.Head();
    walks.push_back(&next);
    ++passDepth_;
    while (next)
    {
        T* element = next->element;
        next = next->next;
        visit(element);
    }
    walks.pop_back();
    // Only the outermost pass destroys, since an outer visit may still hold a deferred object.
    if (--passDepth_ == 0)
        DestroyDeferred();
}

template <class T> void Level::UnlinkNode(PointerList<T>& list, Walks<T>& walks, Node<T>* node)
{
    for (Node<T>** cursor : walks)
        if (*cursor == node)
            *cursor = node->next;
    list.Unlink(node);
}
