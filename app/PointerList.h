#pragma once

// The game's own doubly linked list of element pointers. New elements go to the head, so
// a walk from Head() meets the newest first; callers walk the nodes themselves and hand a
// node back to Remove or Unlink.
//
// A list either owns its elements (emptied with Clear, elements deleted) or only borrows
// them (emptied with UnlinkAll). Destroying a list frees its nodes but never its elements,
// so a borrowing list cannot delete what it does not own.
template <class T> class PointerList
{
  public:
    struct Node
    {
        T* element = nullptr;
        Node* next = nullptr;
        Node* previous = nullptr;
    };

    PointerList() = default;
    ~PointerList() { UnlinkAll(); }
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;

    Node* Head() const { return head; }
    bool IsEmpty() const { return head == nullptr; }

    T* AddToFront(T* element)
    {
        Node* node = new Node{element, head, nullptr};
        if (head)
            head->previous = node;
        head = node;
        return element;
    }

    // Takes the node out and deletes both it and its element.
    void Remove(Node* node)
    {
        if (!node)
            return;
        T* element = node->element;
        Unlink(node);
        delete element;
    }

    // Takes the node out and frees it; the element lives on.
    void Unlink(Node* node)
    {
        if (!node)
            return;
        if (node == head)
        {
            head = node->next;
            if (head)
                head->previous = nullptr;
        }
        else
        {
            if (node->previous)
                node->previous->next = node->next;
            if (node->next)
                node->next->previous = node->previous;
        }
        delete node;
    }

    // Deletes every element and every node, from the head on.
    void Clear()
    {
        while (head)
        {
            Node* node = head;
            head = node->next;
            delete node->element;
            delete node;
        }
    }

    // Frees every node; the elements are left to whoever owns them.
    void UnlinkAll()
    {
        while (head)
        {
            Node* node = head;
            head = node->next;
            delete node;
        }
    }

  private:
    Node* head = nullptr;
};
