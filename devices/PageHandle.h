#pragma once
// A weak reference to a device page, as the panels see it. A handler that
// runs a nested loop (a question, a file dialog) keeps a handle across it and
// asks it afterwards: the page may have been unplugged and destroyed in the
// meantime, and the pointer it held before the loop is then dangling.
// User-interface thread only.
#include <memory>

namespace koru {

class IPanelPage;

class PageHandle {
 public:
  // Refers to no page: already expired.
  PageHandle() = default;

  // The page, or null once it has been destroyed.
  IPanelPage* Get() const {
    auto token = token_.lock();
    return token ? *token : nullptr;
  }
  bool Expired() const { return token_.expired(); }

 private:
  friend class PageLife;
  explicit PageHandle(std::weak_ptr<IPanelPage* const> token) : token_(std::move(token)) {}

  std::weak_ptr<IPanelPage* const> token_;
};

// Owned by the page; its handles expire when End is called (first thing in
// the page's destructor) or when it is destroyed.
class PageLife {
 public:
  explicit PageLife(IPanelPage* page) : token_(std::make_shared<IPanelPage* const>(page)) {}
  PageLife(const PageLife&) = delete;
  PageLife& operator=(const PageLife&) = delete;

  PageHandle Handle() const { return PageHandle(token_); }
  void End() { token_.reset(); }

 private:
  std::shared_ptr<IPanelPage* const> token_;
};

}  // namespace koru
