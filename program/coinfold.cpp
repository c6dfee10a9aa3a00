#include <program/coinfold.h>

#include <coinfold/decimal/decimal_io.h>
#include <coinfold/text_io/text_io.h>

namespace coinfold::money {

void accumulate(dollars& total, dollars three_pennies, std::int32_t times) {
  // The sums are carried in a copy, which goes back into total when the
  // loop ends or a check fails, so that a failure still leaves total at the
  // last sum stored: total itself, which the failure's handlers may see,
  // would make each addition wait for the last one's trip through memory.
  struct store_back {
    dollars& to;
    const dollars& from;
    ~store_back() { to = from; }
  };
  dollars running = total;
  const store_back back{total, running};
  // Counted from 0 so that times may be the largest int32.
  for (std::int32_t done = 0; done < times; ++done)
    running.store(running + three_pennies, {"coinfold", 14});
}

void coinfold() {
  const decimal::decimal_io<dollars> dollar_io("coinfold:6");
  constexpr dollars three_pennies = dollars::literal("0.03");
  dollars total_dollars = dollars::literal("0.00");
  accumulate(total_dollars, three_pennies, 100'000);
  dollar_io.put(total_dollars, 10, 4, 0);
  text_io::new_line();
  dollar_io.put(dollars::literal("3000.00"), 10, 4, 0);
  text_io::new_line();
}

}  // namespace coinfold::money
