/*
 * Hands out one item per account; map nodes do not move, so returned references stay valid as
 * other accounts join.
 */
#include "App/Source/Credentials/PasswordItems.h"

#include "Platform/Lifetime/SharedInstance.h"

PasswordItem& PasswordItems::named(const QString& account) {
    PasswordItems& items = SharedInstance<PasswordItems>::current();
    return items.items_.try_emplace(account, account).first->second;
}
