#pragma once
// Objects behind the engine's 32-bit handles; one numbering for every kind of handle.
#include <cstdint>
#include <map>
#include <memory>

namespace engine::detail {

std::uint32_t nextHandle();

template <class T>
class HandleTable {
public:
    std::uint32_t add(std::unique_ptr<T> object)
    {
        std::uint32_t h = nextHandle();
        objects_[h] = std::move(object);
        return h;
    }
    T *find(std::uint32_t h) const
    {
        auto it = objects_.find(h);
        return it == objects_.end() ? nullptr : it->second.get();
    }
    bool remove(std::uint32_t h) { return objects_.erase(h) > 0; }
    void clear() { objects_.clear(); }

private:
    std::map<std::uint32_t, std::unique_ptr<T>> objects_;
};

} // namespace engine::detail
