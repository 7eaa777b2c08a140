#pragma once
// A bounded memo: values worked out once for the texts a batch meets again and again (paths, dates, table
// captions). It never holds more than `limit` values: when full it starts again, so that a long session
// with ever new keys keeps a small one.
#include <QHash>

template <typename Key, typename Value, typename Compute>
Value Memoised(QHash<Key, Value>& memo, const Key& key, Compute compute, qsizetype limit = 4096) {
    if (const auto it = memo.constFind(key); it != memo.constEnd()) return it.value();
    Value value = compute();
    if (memo.size() >= limit) memo.clear();
    memo.insert(key, value);
    return value;
}
