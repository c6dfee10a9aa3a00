// The shutdown list through the named registration and the registration
// object, in process: the list the shutdown walks, newest first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <coinfold/runtime/shutdown.h>

namespace {

namespace rt = coinfold::runtime;

struct entry final : rt::finalizable {
  explicit entry(std::string n) : name(std::move(n)) {}
  std::string name;
  void finalize() override {}
};

// Keeps the process's own list aside while a test builds one.
class ShutdownList : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = rt::global_final_list;
    rt::global_final_list = nullptr;
  }
  void TearDown() override { rt::global_final_list = saved_; }

  static std::string walk() {
    std::string names;
    for (rt::finalizable* p = rt::global_final_list; p; p = p->next)
      names += static_cast<entry*>(p)->name;
    return names;
  }

 private:
  rt::finalizable* saved_ = nullptr;
};

TEST_F(ShutdownList, NamedRegistrationPrependsAsTheBareCallDoes) {
  entry a("a"), b("b"), c("c");
  rt::register_for_shutdown(a);
  rt::global_final_list = rt::attach_to_final_list(rt::global_final_list, &b, 1);
  rt::register_for_shutdown(c, rt::final_link::single);
  EXPECT_EQ(walk(), "cba");
  // A single link leaves the back links alone.
  EXPECT_EQ(a.prev, nullptr);
  EXPECT_EQ(b.prev, nullptr);
}

TEST_F(ShutdownList, DoubleLinkSetsTheBackLinkOfTheOldHead) {
  entry a("a"), b("b");
  rt::register_for_shutdown(a);
  rt::register_for_shutdown(b, rt::final_link::double_link);
  EXPECT_EQ(walk(), "ba");
  EXPECT_EQ(a.prev, &b);
  EXPECT_EQ(static_cast<int>(rt::final_link::single), 1);
  EXPECT_EQ(static_cast<int>(rt::final_link::double_link), 2);
}

TEST_F(ShutdownList, RegistrationLeavesWithItsEntry) {
  entry a("a"), b("b"), c("c"), d("d");
  rt::register_for_shutdown(a);
  {
    rt::shutdown_registration rb(b);
    {
      rt::shutdown_registration rc(c, rt::final_link::double_link);
      rt::register_for_shutdown(d);
      EXPECT_EQ(walk(), "dcba");
    }
    // c left from the middle of the list.
    EXPECT_EQ(walk(), "dba");
    EXPECT_EQ(d.next, &b);
    EXPECT_EQ(c.next, nullptr);
  }
  EXPECT_EQ(walk(), "da");
  // An entry that is not on the list is left alone.
  rt::unregister_from_shutdown(b);
  EXPECT_EQ(walk(), "da");
  rt::unregister_from_shutdown(d);
  rt::unregister_from_shutdown(a);
  EXPECT_EQ(rt::global_final_list, nullptr);
}

}  // namespace
