#pragma once
// The background of the main window as the skin frame announces it: one
// process-wide subject that the skin frame publishes on and the windows that
// show a background receive from. Receivers leave every subject when they go,
// so a publish never reaches a receiver that no longer exists.
//
// User-interface thread only.
#include <cstdint>
#include <map>
#include <string>

struct SkinChangedParam {
  bool isColour = false;
  std::uint32_t colour = 0;  // ARGB, as controls keep their colours; used when isColour
  std::string image;         // a picture name or path as a background image takes it; used otherwise
};

template <class Result, class Param>
class ReceiverImplBase;

template <class Result, class Param>
class ObserverImplBase {
 public:
  virtual ~ObserverImplBase() = default;
  virtual void Subscribe(ReceiverImplBase<Result, Param>* receiver) = 0;
  virtual void Unsubscribe(ReceiverImplBase<Result, Param>* receiver) = 0;
  virtual void Publish(Param param) = 0;
  virtual void PublishForReply(Param param) = 0;
};

template <class Result, class Param>
class ReceiverImplBase {
 public:
  virtual ~ReceiverImplBase() = default;
  virtual void OnSubscribed(ObserverImplBase<Result, Param>* subject) = 0;
  virtual void LeaveAll() = 0;
  virtual Result OnSkinChanged(Param param) = 0;
  virtual Result OnSkinReply(Param param, ObserverImplBase<Result, Param>* subject) = 0;
};

template <class Result, class Param>
class ObserverImpl : public ObserverImplBase<Result, Param> {
 public:
  using Receiver = ReceiverImplBase<Result, Param>;

  void Subscribe(Receiver* receiver) override {
    if (receiver == nullptr) return;
    receivers_[next_] = receiver;
    ++next_;
    receiver->OnSubscribed(this);
  }
  void Unsubscribe(Receiver* receiver) override {
    for (auto it = receivers_.begin(); it != receivers_.end(); ++it) {
      if (it->second == receiver) {
        receivers_.erase(it);
        return;
      }
    }
  }
  void Publish(Param param) override {
    // Copied first: a receiver may leave (or another join) while it is told.
    const auto receivers = receivers_;
    for (const auto& [number, receiver] : receivers) {
      if (IsSubscribed(receiver)) receiver->OnSkinChanged(param);
    }
  }
  void PublishForReply(Param param) override {
    const auto receivers = receivers_;
    for (const auto& [number, receiver] : receivers) {
      if (IsSubscribed(receiver)) receiver->OnSkinReply(param, this);
    }
  }
  bool IsSubscribed(const Receiver* receiver) const {
    for (const auto& [number, r] : receivers_) {
      if (r == receiver) return true;
    }
    return false;
  }
  std::size_t ReceiverCount() const { return receivers_.size(); }

 private:
  std::map<int, Receiver*> receivers_;
  int next_ = 0;
};

template <class Result, class Param>
class ReceiverImpl : public ReceiverImplBase<Result, Param> {
 public:
  using Subject = ObserverImplBase<Result, Param>;

  ReceiverImpl() = default;
  ReceiverImpl(const ReceiverImpl&) = delete;
  ReceiverImpl& operator=(const ReceiverImpl&) = delete;
  // A receiver that goes leaves its subjects: they must not call it afterwards.
  ~ReceiverImpl() override { LeaveAll(); }

  void OnSubscribed(Subject* subject) override {
    subjects_[next_] = subject;
    ++next_;
  }
  void LeaveAll() override {
    const auto subjects = subjects_;
    subjects_.clear();
    for (const auto& [number, subject] : subjects) subject->Unsubscribe(this);
  }
  Result OnSkinChanged(Param) override { return Result(); }
  Result OnSkinReply(Param, Subject*) override { return Result(); }

 private:
  std::map<int, Subject*> subjects_;
  int next_ = 0;
};

using SkinChangeSubject = ObserverImpl<int, SkinChangedParam>;
using SkinChangeReceiver = ReceiverImpl<int, SkinChangedParam>;

// The one subject of the process, made on first use and kept to the end.
SkinChangeSubject& SkinChanges();
