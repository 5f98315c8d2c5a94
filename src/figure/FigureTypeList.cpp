/*
 * Owns the figure types in slot order, each with its shown name: the constructor fills the builder
 * and Stickman slots, Add appends, and Truncate and ReplaceWithLast remove entries.
 */
#include "figure/FigureTypeList.h"

#include "figure/BuiltinTypes.h"

TFigureTypeList::TFigureTypeList()
{
    Add(std::make_unique<TFigureType>(), QString());
    auto stickman = std::make_unique<TFigureType>();
    CreateOldStickmanType(*stickman);
    Add(std::move(stickman), QStringLiteral("Stickman"));
}

int TFigureTypeList::Add(std::unique_ptr<TFigureType> type, const QString& name)
{
    entries.push_back(Entry{std::move(type), name});
    return Count() - 1;
}

void TFigureTypeList::Truncate(int count)
{
    if (count < Count())
        entries.resize(static_cast<size_t>(count));
}

void TFigureTypeList::ReplaceWithLast(int slot)
{
    // The list must not be empty. The moved entry's slot number changes from the last one to slot.
    const size_t last = entries.size() - 1;
    if (static_cast<size_t>(slot) != last)
        entries[static_cast<size_t>(slot)] = std::move(entries[last]);
    entries.pop_back();
}

int TFigureTypeList::FindUserType(const QString& name) const
{
    // Starting at FirstUserSlot keeps the builder and Stickman slots out of the search.
    for (int slot = FirstUserSlot; slot < Count(); ++slot)
        if (Name(slot) == name)
            return slot;
    return -1;
}
