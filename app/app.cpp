namespace lumi {}
