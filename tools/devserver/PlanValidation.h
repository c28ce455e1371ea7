#pragma once

// Counts of the work-paper checks over a school's uploaded plan, by category: 1 expired account, 2 goods
// missing or expired, 3 activity code expired or not allowed for the fund source, 4 teacher pay without a
// teacher, 5 unit price outside the goods' limits. Category 4 alone is not an error.
struct PlanValidation
{
    int rekening = 0;
    int barang = 0;
    int kode = 0;
    int guru = 0;
    int harga = 0;

    int count() const { return rekening + barang + kode + harga; }
    bool isError() const { return count() > 0; }
};
