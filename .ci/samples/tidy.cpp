// Exits with 0, because the pointer it tests is null.
int main() {
  int *none = 0;
  return none == 0 ? 0 : 1;
}
