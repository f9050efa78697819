/*
 * Returns no item, from where unique_ptr can see Item's full definition.
 */
#include "world/client/GameUiServices.h"

#include "data/Item.h"

std::unique_ptr<Item> NoGameUi::TakeQuestionItem()
{
    return nullptr;
}
